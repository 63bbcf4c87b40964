// The window, its GL context and the event queue on SDL2. Video starts with the first window
// and stops with the last. SDL turns SIGTERM and SIGINT into a quit event, which is how a
// signal reaches the runtime's orderly stop. The main window's focus and close events, the quit
// request and its presented frames pass the input door, which records them or replays them.
// Needs: SDL2 video, events and message boxes; SDL_syswm for the X11 window id; the input door.
#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/environment.h"
#include "platform/input_door.h"

namespace kestrum::platform {

struct Window {
  SDL_Window* sdl = nullptr;
  SDL_GLContext gl = nullptr;
  uint32_t id = 0;
};

namespace {

constexpr int kLargestSide = 16384;

std::vector<Window*> liveWindows;  // creation order
std::string lastFailure;
bool videoStarted = false;

bool startVideo() {
  if (videoStarted) return true;
  // A game that loses the focus shows its pause caption; it is not minimised behind it.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    lastFailure = SDL_GetError();
    return false;
  }
  videoStarted = true;
  return true;
}

void stopVideo() {
  if (!videoStarted) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoStarted = false;
  // With nothing else of SDL running, its global state (the D-Bus connection among it) goes
  // too, so that a clean exit leaves nothing behind.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

Window* findWindow(uint32_t id) {
  for (Window* window : liveWindows) {
    if (window->id == id) return window;
  }
  return nullptr;
}

void setContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  // The renderer uses the fixed-function pipeline throughout: never a core profile.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

}  // namespace

Window* createWindow(const char* text, int x, int y, int width, int height) {
  if (!startVideo()) return nullptr;
  setContextAttributes();
  SDL_Window* sdl =
      SDL_CreateWindow(text, x, y, std::clamp(width, 1, kLargestSide),
                       std::clamp(height, 1, kLargestSide), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (sdl == nullptr) {
    lastFailure = SDL_GetError();
    if (liveWindows.empty()) stopVideo();
    return nullptr;
  }
  auto* window = new Window;
  window->sdl = sdl;
  window->id = SDL_GetWindowID(sdl);
  liveWindows.push_back(window);
  return window;
}

void destroyWindow(Window* window) {
  if (!windowExists(window)) return;
  deleteGLContext(window);
  SDL_DestroyWindow(window->sdl);
  liveWindows.erase(std::find(liveWindows.begin(), liveWindows.end(), window));
  delete window;
  if (liveWindows.empty()) stopVideo();
}

std::string failureReason() { return lastFailure; }

DisplayMode desktopMode() {
  DisplayMode mode;
  SDL_DisplayMode sdlMode{};
  if (startVideo() && SDL_GetDesktopDisplayMode(0, &sdlMode) == 0) {
    mode.width = sdlMode.w;
    mode.height = sdlMode.h;
    mode.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(sdlMode.format));
  }
  return mode;
}

void setWindowText(Window* window, const char* text) {
  if (windowExists(window)) SDL_SetWindowTitle(window->sdl, text);
}

std::string windowText(Window* window) {
  return windowExists(window) ? std::string(SDL_GetWindowTitle(window->sdl)) : std::string();
}

void showWindow(Window* window) {
  if (windowExists(window)) SDL_ShowWindow(window->sdl);
}

void hideWindow(Window* window) {
  if (windowExists(window)) SDL_HideWindow(window->sdl);
}

void raiseWindow(Window* window) {
  if (windowExists(window)) SDL_RaiseWindow(window->sdl);
}

void setWindowFramed(Window* window, bool framed) {
  if (windowExists(window)) SDL_SetWindowBordered(window->sdl, framed ? SDL_TRUE : SDL_FALSE);
}

void placeWindow(Window* window, int x, int y, int width, int height) {
  if (!windowExists(window)) return;
  // The X server refuses sizes beyond its limits with an error, not a clamp.
  SDL_SetWindowSize(window->sdl, std::clamp(width, 1, kLargestSide),
                    std::clamp(height, 1, kLargestSide));
  SDL_SetWindowPosition(window->sdl, x, y);
}

bool readPlacement(Window* window, WindowPlacement* placement) {
  if (!windowExists(window)) return false;
  SDL_GetWindowPosition(window->sdl, &placement->x, &placement->y);
  SDL_GetWindowSize(window->sdl, &placement->width, &placement->height);
  placement->shown = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
  return true;
}

void applyPlacement(Window* window, const WindowPlacement& placement) {
  if (!windowExists(window)) return;
  placeWindow(window, placement.x, placement.y, placement.width, placement.height);
  if (placement.shown) {
    SDL_ShowWindow(window->sdl);
  } else {
    SDL_HideWindow(window->sdl);
  }
}

bool windowExists(Window* window) {
  return window != nullptr &&
         std::find(liveWindows.begin(), liveWindows.end(), window) != liveWindows.end();
}

int listShownWindows(Window** windows, int capacity) {
  int count = 0;
  for (Window* window : liveWindows) {
    if (count >= capacity) break;
    if ((SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0) windows[count++] = window;
  }
  return count;
}

void clientSize(Window* window, int* width, int* height) {
  *width = 0;
  *height = 0;
  if (windowExists(window)) SDL_GetWindowSize(window->sdl, width, height);
}

bool enterFullScreenMode(Window* window, int width, int height, int bitsPerPixel) {
  if (!windowExists(window)) return false;
  int display = SDL_GetWindowDisplayIndex(window->sdl);
  if (display < 0) display = 0;
  // Only an exact mode will do: the game draws for exactly this many pixels.
  SDL_DisplayMode chosen{};
  bool found = false;
  int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count && !found; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    if (mode.w != width || mode.h != height) continue;
    if (bitsPerPixel != 0 && static_cast<int>(SDL_BITSPERPIXEL(mode.format)) != bitsPerPixel) {
      continue;
    }
    chosen = mode;
    found = true;
  }
  if (!found) {
    lastFailure = "no display mode of that size";
    return false;
  }
  if (SDL_SetWindowDisplayMode(window->sdl, &chosen) != 0 ||
      SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) != 0) {
    lastFailure = SDL_GetError();
    SDL_SetWindowFullscreen(window->sdl, 0);
    return false;
  }
  return true;
}

void leaveFullScreenMode(Window* window) {
  if (windowExists(window)) SDL_SetWindowFullscreen(window->sdl, 0);
}

namespace {

// The GL driver stays loaded until the process ends. Closing the display at the stop would
// unload it while its globals still point at live blocks; nothing is gained by unloading at
// exit, and leak checkers would report those blocks as lost.
void keepGLDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name != nullptr && (std::strstr(name, "_dri.so") != nullptr ||
                                std::strstr(name, "libgallium") != nullptr)) {
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace

bool createGLContext(Window* window) {
  if (!windowExists(window)) return false;
  if (window->gl == nullptr) window->gl = SDL_GL_CreateContext(window->sdl);
  if (window->gl == nullptr || SDL_GL_MakeCurrent(window->sdl, window->gl) != 0) {
    lastFailure = SDL_GetError();
    return false;
  }
  keepGLDriverLoaded();
  // The frame limiter paces the frames; a refused interval is no matter.
  SDL_GL_SetSwapInterval(0);
  return true;
}

void deleteGLContext(Window* window) {
  if (!windowExists(window) || window->gl == nullptr) return;
  SDL_GL_MakeCurrent(window->sdl, nullptr);
  SDL_GL_DeleteContext(window->gl);
  window->gl = nullptr;
}

void swapWindowBuffers(Window* window) {
  if (!windowExists(window)) return;
  SDL_GL_SwapWindow(window->sdl);
}

void* glFunctionAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

namespace {

EventKind eventKindOf(RecordedKind kind) {
  switch (kind) {
    case RecordedKind::kFocusLost:
      return EventKind::kFocusLost;
    case RecordedKind::kFocusGained:
      return EventKind::kFocusGained;
    case RecordedKind::kClose:
      return EventKind::kCloseRequest;
    case RecordedKind::kQuit:
      return EventKind::kQuitRequest;
    default:
      return EventKind::kOther;
  }
}

// The events a recording holds: the main window's focus and close, and the quit request.
bool recordedKindOf(const WindowEvent& event, RecordedKind* kind) {
  bool main = !liveWindows.empty() && event.window == liveWindows.front();
  switch (event.kind) {
    case EventKind::kQuitRequest:
      *kind = RecordedKind::kQuit;
      return true;
    case EventKind::kFocusLost:
      *kind = RecordedKind::kFocusLost;
      return main;
    case EventKind::kFocusGained:
      *kind = RecordedKind::kFocusGained;
      return main;
    case EventKind::kCloseRequest:
      *kind = RecordedKind::kClose;
      return main;
    default:
      return false;
  }
}

void translateEvent(const SDL_Event& sdlEvent, WindowEvent* event) {
  event->kind = EventKind::kOther;
  event->window = nullptr;
  if (sdlEvent.type == SDL_QUIT) {
    event->kind = EventKind::kQuitRequest;
  } else if (sdlEvent.type == SDL_WINDOWEVENT) {
    event->window = findWindow(sdlEvent.window.windowID);
    switch (sdlEvent.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
        event->kind = EventKind::kFocusLost;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        event->kind = EventKind::kFocusGained;
        break;
      case SDL_WINDOWEVENT_CLOSE:
        event->kind = EventKind::kCloseRequest;
        break;
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        event->kind = EventKind::kMovedOrSized;
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool pollEvent(WindowEvent* event) {
  if (!videoStarted) return false;
  RecordedKind replayed = RecordedKind::kEnd;
  if (nextDueWindowEvent(&replayed)) {
    event->kind = eventKindOf(replayed);
    bool windowless = event->kind == EventKind::kQuitRequest || liveWindows.empty();
    event->window = windowless ? nullptr : liveWindows.front();
    return true;
  }
  SDL_Event sdlEvent;
  if (SDL_PollEvent(&sdlEvent) == 0) return false;
  translateEvent(sdlEvent, event);
  RecordedKind kind = RecordedKind::kEnd;
  // A replay decides the focus; what it drops reaches the window procedure as nothing.
  if (recordedKindOf(*event, &kind) && !admitLiveWindowEvent(kind)) event->kind = EventKind::kOther;
  return true;
}

void holdOffScreenSaver() { SDL_DisableScreenSaver(); }

bool screenSaverHeldOff() { return videoStarted && SDL_IsScreenSaverEnabled() == SDL_FALSE; }

void showPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

bool pointerShown() { return videoStarted && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

namespace {

// The runtime's 16 x 16 icon mask, a K on a square, one row per entry, top row first, the
// highest bit the leftmost pixel.
constexpr uint16_t kIconRows[16] = {
    0xFFFF, 0x8001, 0x8C19, 0x8C31, 0x8C61, 0x8CC1, 0x8D81, 0x8F01,
    0x8F01, 0x8D81, 0x8CC1, 0x8C61, 0x8C31, 0x8C19, 0x8001, 0xFFFF,
};

}  // namespace

void setRuntimeIcon(Window* window) {
  if (!windowExists(window)) return;
  static uint32_t pixels[32 * 32];
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool set = (kIconRows[y / 2] & (0x8000u >> (x / 2))) != 0;
      pixels[y * 32 + x] = set ? 0xFFE0A020u : 0xFF202040u;  // ARGB
    }
  }
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window->sdl, icon);
  SDL_FreeSurface(icon);
}

uint64_t nativeWindowId(Window* window) {
  if (!windowExists(window)) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window->sdl, &info) != SDL_TRUE) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
  return 0;
}

void showMessageBox(MessageBoxKind kind, const char* caption, const char* text) {
  if (!isHeadless()) {
    Uint32 flags = kind == MessageBoxKind::kError     ? SDL_MESSAGEBOX_ERROR
                   : kind == MessageBoxKind::kWarning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
    if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0) return;
  }
  std::fprintf(stderr, "%s\n%s\n", caption, text);
  std::fflush(stderr);
}

void soundBell() {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

}  // namespace kestrum::platform
