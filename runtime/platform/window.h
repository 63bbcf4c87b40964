// The window, its OpenGL context and the event queue. The rest of the runtime sees an opaque
// Window and events of Kestrum's own kinds; only this folder knows that SDL2 is underneath.
// Only windows made here exist for the runtime: the placement calls and the window list cover
// those alone, since a program under X11 has no business moving other clients' windows.
// Needs: SDL2 video and events, the X11 window id for tests and tools.
#pragma once

#include <cstdint>
#include <string>

namespace kestrum::platform {

struct Window;

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

// A window's outer placement on the desktop: position, client size, and whether it is shown.
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool shown = false;
};

enum class EventKind {
  kFocusLost,     // the window stopped receiving keyboard input
  kFocusGained,   // the window receives keyboard input again
  kCloseRequest,  // the window's close button, the window manager's delete, or Alt+F4 there
  kQuitRequest,   // the process was asked to end: SIGTERM, SIGINT or the last window closed
  kMovedOrSized,  // the window moved or changed size
  kOther,         // anything else; input events are read by the input system
};

struct WindowEvent {
  EventKind kind = EventKind::kOther;
  Window* window = nullptr;  // the runtime's window the event belongs to, or null
};

// Starts the video and event subsystems and makes a window with an OpenGL context: double
// buffer, 16 depth bits, 8 stencil bits, RGBA without alpha, a compatibility profile. The
// client area is width by height at (x, y), not yet shown. Null when the system has no display
// or refuses; failureReason() then says why.
Window* createWindow(const char* text, int x, int y, int width, int height);

// Destroys the window and its context, and shuts the video subsystem down with the last one.
void destroyWindow(Window* window);

// The system's own words for the last failure of this layer.
std::string failureReason();

// The desktop's display mode (that of the first display).
DisplayMode desktopMode();

void setWindowText(Window* window, const char* text);
std::string windowText(Window* window);
void showWindow(Window* window);
void hideWindow(Window* window);
// Brings the window to the top and asks for the input focus.
void raiseWindow(Window* window);
// A framed window has a caption and a border; a frameless one is a plain rectangle.
void setWindowFramed(Window* window, bool framed);
// Moves the window and sets its client size.
void placeWindow(Window* window, int x, int y, int width, int height);
bool readPlacement(Window* window, WindowPlacement* placement);
// Applies a placement read earlier; a window that no longer exists is skipped.
void applyPlacement(Window* window, const WindowPlacement& placement);
// True while window is one of this layer's live windows.
bool windowExists(Window* window);
// Up to capacity of this layer's shown windows, in creation order; returns how many.
int listShownWindows(Window** windows, int capacity);
void clientSize(Window* window, int* width, int* height);

// Full screen at exactly width by height (and bitsPerPixel when it is non-zero). False, with
// the window left as it was, when the display has no such mode or refuses it.
bool enterFullScreenMode(Window* window, int width, int height, int bitsPerPixel);
void leaveFullScreenMode(Window* window);

// The OpenGL context of the window: create and make current, swap, release.
bool createGLContext(Window* window);
void deleteGLContext(Window* window);
void swapWindowBuffers(Window* window);
// The entry point of a GL function by name. Only ask for names that the extension string
// lists: the lookup answers even for names that do not exist.
void* glFunctionAddress(const char* name);

// Takes the next waiting event off the queue; false when none is waiting. Never waits.
bool pollEvent(WindowEvent* event);

// The screen saver and display power-down are held off for the whole run.
void holdOffScreenSaver();
bool screenSaverHeldOff();
void showPointer(bool shown);
bool pointerShown();
void setRuntimeIcon(Window* window);

// The X11 window id, for tools and tests that talk to the window from outside (0 if none).
uint64_t nativeWindowId(Window* window);

enum class MessageBoxKind { kInformation, kWarning, kError };

// A message box for a person. With KESTRUM_HEADLESS set, or when no box can be shown, the
// caption and text go to standard error instead and nothing waits.
void showMessageBox(MessageBoxKind kind, const char* caption, const char* text);

// The exclamation sound: a bell character on standard error.
void soundBell();

}  // namespace kestrum::platform
