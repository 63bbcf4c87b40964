// The input tests' game start.
#include "input_gui_support.h"

#include "frame/frame_commands.h"
#include "support/game_child.h"
#include "support/x11_client.h"

namespace kestrum::input_test {

namespace {

// testing::runGame takes a function with no arguments, so the body given to runGame is kept here
// for focusThenRun to call.
void (*gameBody)() = nullptr;

void focusThenRun() {
  // The focus and a short pump come first, so the keys the body sends reach this window.
  testing::focusWindow(testing::mainWindowId());
  testing::pumpFor(100);
  gameBody();
}

}  // namespace

void runGame(int directMouse, void (*body)()) {
  ProgramSettings settings;
  settings.directMouse = directMouse != 0;
  runGame(settings, body);
}

void runGame(const ProgramSettings& settings, void (*body)()) {
  gameBody = body;
  testing::runGame("Input", focusThenRun, settings);
}

void presentInputFrame() { presentFrame(); }

}  // namespace kestrum::input_test
