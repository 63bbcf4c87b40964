// The input test helpers: start-up in the child, xdotool, pumping.
#include "input_gui_support.h"

#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/frame_presentation.h"
#include "frame/program_entry.h"
#include "frame/window_procedure.h"
#include "input/input_lifecycle.h"
#include "input/input_system.h"
#include "platform/window.h"

namespace kestrum::input_test {

namespace {

void (*gameBody)() = nullptr;

void startThenRun() {
  xdotool("windowfocus --sync " + std::to_string(platform::nativeWindowId(engine.windowHandle)));
  pumpFor(100);
  gameBody();
}

}  // namespace

void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
  std::fflush(stderr);
  std::_Exit(97);
}

void runGame(int directMouse, void (*body)()) {
  static char program[] = "kestrum_input_gui_test";
  static char* argv[] = {program, nullptr};
  gameBody = body;
  ProgramSettings settings;
  settings.directMouse = directMouse != 0;
  programEntry(1, argv, "Input", startThenRun, settings);
  std::_Exit(98);  // programEntry never returns
}

void xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  require(WIFEXITED(status) && WEXITSTATUS(status) == 0, command);
}

bool pumpUntil(bool (*done)(), double timeoutMs) {
  auto end = std::chrono::steady_clock::now() +
             std::chrono::microseconds(static_cast<long long>(timeoutMs * 1000.0));
  for (;;) {
    pumpMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void pumpFor(double ms) {
  pumpUntil([] { return false; }, ms);
}

void presentInputFrame() { presentFrame(); }

}  // namespace kestrum::input_test
