// The waits in the real window under Xvfb, with keys and clicks sent by xdotool from a
// background shell while the wait runs: waitForKey returns on a tap and ends on Escape,
// waitForMouse waits for a held button's release and a new click, waitForAnyInput returns at
// once on a held key and at once on a joystick button; the text entry edits its text.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/text_entry.h"
#include "gfx2d/bitmap_font.h"
#include "gfx2d/gfx2d_commands.h"
#include "input/input_lifecycle.h"
#include "input/input_system.h"
#include "platform/input_devices.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/whole_files.h"
#include "support/x11_client.h"

namespace kestrum {
namespace {

using testing::require;

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Start-up creates and starts the input system once it is wired there; until then here.
void startInputAndFocus() {
  if (engine.input == nullptr) {
    input::create();
    input::start();
  }
  testing::focusWindow(testing::mainWindowId());
  testing::pumpUntil([] { return false; }, 100);
}

void later(const std::string& xdotoolSteps) {
  testing::runCommand("(" + xdotoolSteps + ") >/dev/null 2>&1 &");
}

void keyWait() {
  startInputAndFocus();
  later("sleep 0.4; xdotool key b");
  auto start = std::chrono::steady_clock::now();
  waitForKey();
  require(msSince(start) > 300.0, "waitForKey waited for the key");
  // A key that types nothing does not end the wait; the next character does.
  later(
      "sleep 0.2; xdotool keydown Shift_L; sleep 0.3; xdotool keyup Shift_L; sleep 0.2; "
      "xdotool keydown c; sleep 0.1; xdotool keyup c");
  start = std::chrono::steady_clock::now();
  waitForKey();
  require(msSince(start) > 600.0, "shift alone typed nothing");
}

TEST(WaitsGui, WaitForKeyReturnsOnATypedCharacter) {
  EXPECT_EXIT(testing::runGame("Waits", keyWait), ::testing::ExitedWithCode(0), "");
}

TEST(WaitsGui, EscapeDuringAWaitEndsUnlessSwitchedOff) {
  auto body = [] {
    startInputAndFocus();
    setEscapeEnds(0);
    testing::runCommand("xdotool keydown Escape");
    for (int pass = 0; pass < 10; ++pass) waitForAnyInput();
    testing::runCommand("xdotool keyup Escape");
    setEscapeEnds(1);
    testing::runCommand("xdotool keydown Escape");
    waitForKey();
    require(false, "waitForKey returned with Escape held");
  };
  EXPECT_EXIT(testing::runGame("Waits", body), ::testing::ExitedWithCode(0), "");
}

void mouseWait() {
  startInputAndFocus();
  testing::runCommand("xdotool mousedown 1");
  testing::pumpUntil([] { return engine.input->anyMouseButton(); }, 2000);
  later("sleep 0.3; xdotool mouseup 1; sleep 0.3; xdotool click 1");
  auto start = std::chrono::steady_clock::now();
  waitForMouse();
  require(msSince(start) > 500.0, "a held button is released and pressed anew first");
}

TEST(WaitsGui, WaitForMouseWantsANewClick) {
  EXPECT_EXIT(testing::runGame("Waits", mouseWait), ::testing::ExitedWithCode(0), "");
}

void anyInput() {
  startInputAndFocus();
  waitForAnyInput();  // takes the first mouse report
  testing::runCommand("xdotool keydown x");
  testing::pumpUntil([] { return false; }, 50);
  auto start = std::chrono::steady_clock::now();
  for (int call = 0; call < 20; ++call) waitForAnyInput();
  double held = msSince(start);
  testing::runCommand("xdotool keyup x");
  testing::pumpUntil([] { return false; }, 100);

  int device = platform::attachVirtualJoystick("Pad", 2, 4, 1);
  require(device >= 0, "virtual joystick");
  require(engine.input->joystickCount() == 1, "the pad joins");
  waitForAnyInput();
  start = std::chrono::steady_clock::now();
  for (int call = 0; call < 3; ++call) waitForAnyInput();
  double idle = msSince(start);
  require(idle > 3 * 8 * 4.0, "idle waits run their 8 passes: " + std::to_string(idle));
  require(held < idle, "a held key returns at once: " + std::to_string(held));

  platform::setVirtualJoystickButton(0, 2, true);
  start = std::chrono::steady_clock::now();
  for (int call = 0; call < 20; ++call) waitForAnyInput();
  require(msSince(start) < idle, "a joystick button returns at once");
}

TEST(WaitsGui, WaitForAnyInputReturnsAtOnceOnInput) {
  EXPECT_EXIT(testing::runGame("Waits", anyInput), ::testing::ExitedWithCode(0), "");
}

void textEntry() {
  startInputAndFocus();
  static BasicString text;
  text = "abc";
  later(
      "sleep 0.3; xdotool key BackSpace; sleep 0.1; xdotool key BackSpace; sleep 0.1; "
      "xdotool key Return");
  inputText(text, 10.7, 20.2);
  require(std::string(text.cString()) == "a", "entry left [" + std::string(text.cString()) + "]");
  require(engine.renderer->backgrounds[3].columns == 0, "background 3 freed at the end");

  static double number;
  number = -1;
  later("sleep 0.3; for k in minus 1 2 period 5 Return; do xdotool key $k; sleep 0.1; done");
  inputNumber(number, 0, 0);
  require(number == -12.5, "number entry read " + std::to_string(number));
}

// Whether any pixel of the window's box (x, y, width, height) is lit, as the X server shows it.
bool boxLit(Display* display, ::Window window, int x, int y, int width, int height) {
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool lit = false;
  for (int row = 0; row < height && !lit; ++row) {
    for (int column = 0; column < width && !lit; ++column) {
      lit = (XGetPixel(image, column, row) & 0xFFFFFF) != 0;
    }
  }
  XDestroyImage(image);
  return lit;
}

// Watches the window from another X connection while the entry runs: the text is shown, and
// the cursor cell after it blinks on and off. Then presses Enter.
void cursorBlinks() {
  startInputAndFocus();
  loadFont("no such font here.bmp", 0);  // the built-in font, 8 x 8 cells
  static BasicString text;
  text = "abc";
  static bool textShown = false;
  static bool cursorOn = false;
  static bool cursorOff = false;
  uint64_t window = testing::mainWindowId();
  std::thread watcher([window] {
    Display* display = XOpenDisplay(nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (display != nullptr && std::chrono::steady_clock::now() < end &&
           !(textShown && cursorOn && cursorOff)) {
      bool letters = boxLit(display, window, 40, 30, 24, 8);
      bool cursor = boxLit(display, window, 64, 30, 8, 8);
      textShown = textShown || letters;
      if (letters) {
        cursorOn = cursorOn || cursor;
        cursorOff = cursorOff || !cursor;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (display != nullptr) XCloseDisplay(display);
    testing::runCommand("xdotool key Return");
  });
  inputText(text, 40.9, 30.6);
  watcher.join();
  require(textShown, "the entry's text was shown");
  require(cursorOff && cursorOn, "the cursor blinked");
}

TEST(WaitsGui, TextEntryShowsItsTextAndABlinkingCursor) {
  EXPECT_EXIT(testing::runGame("Waits", cursorBlinks), ::testing::ExitedWithCode(0), "");
}

TEST(WaitsGui, TextEntryEditsInPlaceUntilEnter) {
  EXPECT_EXIT(testing::runGame("Waits", textEntry), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
