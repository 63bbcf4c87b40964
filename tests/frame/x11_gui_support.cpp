// The GUI test helpers: a second X client for focus and close messages, shell commands for
// xdotool and xwininfo, and the child-side checks.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/program_entry.h"
#include "frame/window_procedure.h"
#include "gui_support.h"
#include "platform/error_log.h"
#include "platform/window.h"

namespace kestrum::gui_test {

// A failed check ends the process at once with code 97. _Exit skips atexit handlers and static
// destructors, so none of the program's clean-up runs. stderr is flushed by hand because _Exit
// does not flush streams.
void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
  std::fflush(stderr);
  std::_Exit(97);
}

// The argument array is static, so it stays valid for as long as programEntry runs. Exit code 98
// makes an unexpected return from programEntry stand apart from a check failure (97).
void runGame(const char* title, void (*body)()) {
  static char program[] = "kestrum_gui_test";
  static char* argv[] = {program, nullptr};
  programEntry(1, argv, title, body);
  std::_Exit(98);  // programEntry never returns
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string errorLogPath() { return platform::errorLogPath(); }

// Returns the command's exit status, or -1 when it did not exit normally, for example when a
// signal killed it.
int runCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Collects the command's whole standard output. When popen fails the result is empty, the same as
// a command that printed nothing.
std::string commandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

uint64_t mainWindowId() { return platform::nativeWindowId(engine.windowHandle); }

// The display is opened on the first call only and shared by every later window. The wait for
// MapNotify makes sure the window is mapped before the caller focuses it.
uint64_t createOtherClientWindow() {
  // The connection stays open for the rest of the child, or the window would go with it.
  static Display* display = XOpenDisplay(nullptr);
  require(display != nullptr, "second X connection");
  ::Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XWindowEvent(display, window, StructureNotifyMask, &event);
  } while (event.type != MapNotify);
  return window;
}

void focusWindow(uint64_t window) {
  int status = runCommand("xdotool windowfocus --sync " + std::to_string(window));
  require(status == 0, "xdotool windowfocus");
}

// Sends the WM_PROTOCOLS message with WM_DELETE_WINDOW that a window manager sends when a window
// is closed. The connection lasts only for this one message.
void sendDeleteWindow(uint64_t window) {
  Display* display = XOpenDisplay(nullptr);
  require(display != nullptr, "X connection for the close message");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

// Each round pumps the engine's messages, then checks done, then the deadline. done is therefore
// checked at least once even with a zero timeout, and a condition met on the last pump still
// counts. A timeout of 2000 ms allows about 200 rounds of 10 ms.
bool pumpUntil(bool (*done)(), double timeoutMs) {
  auto end = std::chrono::steady_clock::now() +
             std::chrono::microseconds(static_cast<long long>(timeoutMs * 1000.0));
  for (;;) {
    pumpMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace kestrum::gui_test
