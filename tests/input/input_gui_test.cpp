// The keyboard and the mouse in the real window under Xvfb, driven with xdotool as a person
// would: scan codes, the latch of a tap, typed characters with and without shift, the end keys
// at frame presentation, the wheel, the buttons, and the pointer clamp and modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_commands.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/program_stop.h"
#include "input/input_commands.h"
#include "input/input_system.h"
#include "input_gui_support.h"
#include "platform/error_log.h"
#include "platform/window.h"
#include "support/game_child.h"
#include "support/whole_files.h"
#include "support/x11_client.h"

namespace kestrum {
namespace {

using input_test::presentInputFrame;
using testing::pumpFor;
using testing::pumpUntil;
using testing::require;
using testing::xdotool;

std::string windowId() { return std::to_string(platform::nativeWindowId(engine.windowHandle)); }

void scanCodes() {
  xdotool("keydown Escape");
  require(pumpUntil([] { return keyDown(1) == 1.0; }, 2000), "Escape reads as scan code 1");
  require(keyDown(257) == 1.0, "codes are taken AND 255: 257 is Escape");
  require(keyDown(256) == 0.0 && keyDown(0) == 0.0, "256 tests scan code 0, which no key has");
  require(keyDown(30) == 0.0, "A is not down");
  xdotool("keyup Escape");
  require(pumpUntil([] { return keyDown(1) == 0.0; }, 2000), "Escape released");

  // Pressed and released before the runtime looks: the next reads still see it once.
  xdotool("key a");
  require(keyDown(30) == 1.0, "a tap between two reads is latched");
  require(keyDown(30) == 1.0, "and seen by the reads right after");
  require(pumpUntil([] { return keyDown(30) == 0.0; }, 1000), "the tap passes");

  xdotool("keydown KP_Enter keydown Right keydown KP_Divide");
  require(pumpUntil([] { return keyDown(156) == 1.0; }, 2000), "keypad Enter is 156");
  require(keyDown(205) == 1.0 && keyDown(181) == 1.0, "Right is 205, keypad / 181");
  require(keyDown(28) == 0.0 && keyDown(77) == 0.0 && keyDown(53) == 0.0,
          "not the main Enter, keypad 6 nor the main /");
  xdotool("keyup KP_Enter keyup Right keyup KP_Divide");
}

TEST(KeyboardGui, ScanCodesAndTheLatch) {
  EXPECT_EXIT(input_test::runGame(0, scanCodes), ::testing::ExitedWithCode(0), "");
}

// Holds keys, waits for the one character they type, checks nothing more comes while they are
// held, releases them and waits until the entry is re-armed.
std::string typeHeld(const std::string& keys) {
  std::string down;
  std::string up;
  size_t start = 0;
  while (start < keys.size()) {
    size_t end = keys.find(' ', start);
    if (end == std::string::npos) end = keys.size();
    std::string key = keys.substr(start, end - start);
    down += " keydown " + key;
    up = " keyup " + key + up;
    start = end + 1;
  }
  xdotool(down);
  static std::string typed;
  typed.clear();
  require(pumpUntil(
              [] {
                typed = readKey().cString();
                return !typed.empty();
              },
              2000),
          "something typed by" + keys);
  pumpUntil(
      [] {
        require(readKey().length == 0, "a held key types once");
        return false;
      },
      100);
  xdotool(up);
  pumpUntil(
      [] {
        require(readKey().length == 0, "releasing types nothing");
        return false;
      },
      150);
  return typed;
}

void typedCharacters() {
  struct Case {
    const char* keys;
    const char* typed;
  } cases[] = {
      {"a", "a"},
      {"shift a", "A"},
      {"Shift_R z", "Z"},
      {"shift 1", "!"},  // what the layout
                         // types with shift,
                         // not the shift step
      {"1", "1"},
      {"Return", "\n"},
      {"KP_Enter", "\n"},
      {"BackSpace", "\b"},
      {"space", " "},
      {"minus", "-"},
  };
  for (const Case& c : cases) {
    std::string typed = typeHeld(c.keys);
    require(typed == c.typed, std::string(c.keys) + " typed [" + typed + "]");
  }
  // Keys that type nothing printable leave the entry silent (Delete's 0x7F included).
  for (const char* key : {"F5", "Delete", "KP_Delete", "Tab"}) {
    xdotool(std::string("keydown ") + key);
    pumpFor(100);
    require(readKey().length == 0, std::string(key) + " types nothing");
    xdotool(std::string("keyup ") + key);
    pumpFor(50);
  }
}

TEST(KeyboardGui, HeldKeysTypeOnceWithTheLayoutsShift) {
  EXPECT_EXIT(input_test::runGame(0, typedCharacters), ::testing::ExitedWithCode(0), "");
}

TEST(FrameInputGui, EscapeEndsAtPresentFrame) {
  auto body = [] {
    presentInputFrame();
    xdotool("keydown Escape");
    for (int frame = 0; frame < 120; ++frame) presentInputFrame();
    require(false, "still running two seconds after Escape");
  };
  EXPECT_EXIT(input_test::runGame(0, body), ::testing::ExitedWithCode(0), "");
}

// The debug run's report names the line the game was on when it ended, which tells an end by
// the right keys from an end too early.
std::string endReport() {
  std::string log = testing::readBytes(testing::errorLogPath());
  size_t at = log.find("-End On Line");
  return at == std::string::npos ? log : log.substr(at);
}

TEST(FrameInputGui, EscapeSwitchedOffIsIgnoredButLeftAltF4Ends) {
  std::remove(platform::errorLogPath().c_str());
  auto body = [] {
    engine.debugMode = 1;
    setEscapeEnds(0);
    reportLine(1, 10);
    xdotool("keydown Escape");
    for (int frame = 0; frame < 20; ++frame) presentInputFrame();
    require(engine.input->isKeyDown(1), "the frame saw Escape and went on");
    xdotool("keyup Escape");
    reportLine(1, 20);
    xdotool("keydown F4");
    for (int frame = 0; frame < 10; ++frame) presentInputFrame();
    xdotool("keyup F4 keydown Alt_L keydown F5");
    for (int frame = 0; frame < 10; ++frame) presentInputFrame();
    require(engine.input->isKeyDown(56) && engine.input->isKeyDown(63), "left Alt + F5 seen");
    reportLine(1, 30);
    xdotool("keyup F5 keydown F4");
    for (int frame = 0; frame < 120; ++frame) presentInputFrame();
    require(false, "still running two seconds after left Alt + F4");
  };
  EXPECT_EXIT(input_test::runGame(0, body), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(endReport(), "-End On Line\r\n0\r\n29\r\n30\r\n1\r\n");
}

void freePointer() {
  xdotool("mousemove --window " + windowId() + " 200 150");
  pumpFor(50);
  presentInputFrame();
  double x = 0;
  double y = 0;
  double left = 1;
  double right = 1;
  getMouseState(x, y, left, right);
  require(x == 200 && y == 150,
          "free pointer position " + std::to_string(x) + "," + std::to_string(y));
  require(left == 0 && right == 0, "no button down");

  xdotool("mousemove --window " + windowId() + " 260 140");
  pumpFor(50);
  presentInputFrame();
  require(mouseAxis(0) == 60 && mouseAxis(1) == -10, "the frame's motion");
  require(mouseAxis(0) == 60, "the frame's motion stays for the whole frame");
  presentInputFrame();
  require(mouseAxis(0) == 0 && mouseAxis(2) == 0, "no motion in the next frame");

  xdotool("click --repeat 5 --delay 1 4");
  pumpFor(50);
  presentInputFrame();
  require(mouseAxis(2) == 1, "five steps forward read as 1");
  xdotool("click 5");
  pumpFor(50);
  presentInputFrame();
  require(mouseAxis(2) == -1, "a step back reads as -1");

  xdotool("mousedown 1");
  require(pumpUntil([] { return mouseAxis(3) == 1; }, 2000), "left button");
  getMouseState(x, y, left, right);
  require(left == 1 && right == 0, "left in getMouseState");
  xdotool("mouseup 1 mousedown 3");
  require(pumpUntil([] { return mouseAxis(4) == 1 && mouseAxis(3) == 0; }, 2000),
          "right button, left released");
  xdotool("mouseup 3 mousedown 2");
  require(pumpUntil([] { return mouseAxis(5) == 1; }, 2000), "middle button");
  xdotool("mouseup 2");
  require(mouseAxis(6) == 0 && mouseAxis(-1) == 0, "other axes read 0");

  require(!platform::pointerShown(), "start-up hides the system arrow");
  showSystemPointer(1);
  require(platform::pointerShown(), "showSystemPointer(1) brings the arrow back");
  showSystemPointer(0);
  require(!platform::pointerShown(), "showSystemPointer(0) hides it again");
}

TEST(MouseGui, FreePointerMotionWheelAndButtons) {
  EXPECT_EXIT(input_test::runGame(0, freePointer), ::testing::ExitedWithCode(0), "");
}

// The free pointer outside a 640 x 480 window (centred on the 1024 x 768 display): read where it
// is relative to the window and clamped, not where it last was inside.
void pointerOutsideTheWindow() {
  struct Case {
    int screenX, screenY;  // on the display
    double x, y;           // what getMouseState reads
  };
  const Case cases[] = {
      {500, 400, 308, 256},   // inside, at (308, 256) of the window
      {1000, 700, 639, 479},  // past the bottom-right corner
      {10, 10, 0, 0},         // past the top-left corner
      {1000, 300, 639, 156},  // right of the window
      {400, 760, 208, 479},   // below it
  };
  for (const Case& c : cases) {
    xdotool("mousemove " + std::to_string(c.screenX) + " " + std::to_string(c.screenY));
    pumpFor(50);
    presentInputFrame();
    double x = -1;
    double y = -1;
    double left = 0;
    double right = 0;
    getMouseState(x, y, left, right);
    require(x == c.x && y == c.y, "pointer at " + std::to_string(c.screenX) + "," +
                                      std::to_string(c.screenY) + " reads " + std::to_string(x) +
                                      "," + std::to_string(y));
  }
}

TEST(MouseGui, FreePointerOutsideTheWindowReadsClampedWhereItIs) {
  ProgramSettings settings;
  settings.screenWidth = 640;
  settings.screenHeight = 480;
  EXPECT_EXIT(input_test::runGame(settings, pointerOutsideTheWindow), ::testing::ExitedWithCode(0),
              "");
}

void capturedPointer() {
  require(engine.input->mouseDevice && engine.input->pointerMode == 0, "pointer captured");
  setMousePosition(5000, -20);
  presentInputFrame();
  double x = 0;
  double y = 0;
  double left = 0;
  double right = 0;
  getMouseState(x, y, left, right);
  require(x == 1023 && y == 0,
          "clamped into the screen: " + std::to_string(x) + "," + std::to_string(y));
  require(engine.input->mouseX == 1023 && engine.input->mouseY == 0, "and stored clamped");

  // Relative motion far beyond the screen's edge moves the runtime position, and the clamp
  // keeps it on the screen.
  for (int step = 0; step < 5; ++step) {
    xdotool("mousemove_relative -- 400 300");
    pumpFor(30);
  }
  presentInputFrame();
  require(mouseAxis(0) > 0 && mouseAxis(1) > 0,
          "relative motion seen: " + std::to_string(mouseAxis(0)));
  getMouseState(x, y, left, right);
  require(x == 1023 && y == 767, "still inside after large motion");

  // A position set far beyond any screen does not wrap when motion is added to it.
  setMousePosition(1e300, -1e300);
  xdotool("mousemove_relative -- 50 -50");
  pumpFor(30);
  presentInputFrame();
  getMouseState(x, y, left, right);
  require(x == 1023 && y == 0,
          "huge positions clamp: " + std::to_string(x) + "," + std::to_string(y));

  showSystemPointer(1);
  require(engine.input->pointerMode == 1 && platform::pointerShown(), "free with the arrow");
  showSystemPointer(0);
  require(engine.input->pointerMode == 0, "captured again");
}

TEST(MouseGui, CapturedPointerIsClampedToTheScreen) {
  EXPECT_EXIT(input_test::runGame(1, capturedPointer), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
