// The outside view of the runtime's window through Xlib and xdotool.
#include "support/x11_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "engine/engine_state.h"
#include "platform/window.h"
#include "support/game_child.h"

namespace kestrum::testing {

// The platform layer turns the engine's window handle into the X id.
uint64_t mainWindowId() { return platform::nativeWindowId(engine.windowHandle); }

uint64_t createOtherClientWindow() {
  // The connection stays open for the rest of the child, or the window would go with it.
  static Display* display = XOpenDisplay(nullptr);
  // The static connection is opened only on the first call, so a null display fails every call.
  require(display != nullptr, "second X connection");
  ::Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  // XWindowEvent blocks for structure events; the loop skips others until MapNotify, so the window
  // is mapped before its id is returned.
  do {
    XWindowEvent(display, window, StructureNotifyMask, &event);
  } while (event.type != MapNotify);
  return window;
}

void focusWindow(uint64_t window) { xdotool("windowfocus --sync " + std::to_string(window)); }

void sendDeleteWindow(uint64_t window) {
  // Each close message uses its own connection, closed again below.
  Display* display = XOpenDisplay(nullptr);
  require(display != nullptr, "X connection for the close message");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes data.l hold the WM_DELETE_WINDOW atom and a timestamp, as WM_PROTOCOLS
  // messages carry them.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask, the event goes to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

void xdotool(const std::string& arguments) {
  // Output is discarded; a nonzero exit ends the child through require, naming the command.
  std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
  require(runCommand(command) == 0, command);
}

}  // namespace kestrum::testing
