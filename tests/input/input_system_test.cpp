// InputSystem without a window: the key table, the text-entry translation of the keys that
// need no layout, the force effect, and the start-up results and log lines when the devices
// cannot start.
#include "input/input_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/error_log.h"
#include "platform/input_devices.h"
#include "support/temporary_folder.h"

namespace kestrum {
namespace {

TEST(KeyTable, NamedKeysMapToDistinctKeysAndTheRestToNone) {
  // The extended codes a game is most likely to test, and a sample of the main block, the
  // function keys and the keypad.
  const int named[] = {1,   2,   11,  14,  15,  28,  29,  30,  42,  54,  55,  56,  57,  58,
                       59,  68,  69,  70,  71,  83,  87,  88,  156, 157, 181, 183, 184, 197,
                       199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 219, 220, 221};
  std::set<int> seen;
  for (int code : named) {
    int sdl = platform::sdlScanCodeFor(code);
    EXPECT_NE(sdl, 0) << "scan code " << code;
    EXPECT_TRUE(seen.insert(sdl).second) << "scan code " << code << " shares its key";
  }
  for (int code : {0, 84, 85, 155, 255, 256, -1}) {
    EXPECT_EQ(platform::sdlScanCodeFor(code), 0) << "scan code " << code;
  }
}

TEST(TranslateScanCode, FixedKeysNeedNoLayout) {
  InputSystem input;
  struct Case {
    int scanCode;
    int character;
  } cases[] = {
      {14, 8},                                          // backspace
      {28, 10}, {156, 10},                              // both Enter keys
      {42, 0},  {54, 0},   {58, 0},  {29, 0}, {56, 0},  // shift, caps lock, ctrl, alt
      {69, 0},  {221, 0},                               // num lock, menu key
      {1, 0},   {15, 0},                                // Escape and Tab type nothing
      {0, 0},   {-5, 0},   {300, 0},                    // no key at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input.translateScanCode(c.scanCode), c.character) << "scan code " << c.scanCode;
  }
}

TEST(ForceEffect, ClampsAndScales) {
  struct Case {
    double durationMs, x, y;
    uint32_t duration;
    int32_t dirX, dirY, magnitude;
  } cases[] = {
      {250.9, 1.0, 0.0, 250, 32767, 0, 5000},
      {100.0, 1.0, 1.0, 100, 32767, 32767, 10000},
      {100.0, 4.0, -9.0, 100, 32767, -32767, 10000},  // clamped to the unit range
      {100.0, 0.5, 0.0, 100, 16383, 0, 1250},
      {-5.0, 0.0, 0.0, 0, 0, 0, 0},  // a negative duration is none
  };
  for (const auto& c : cases) {
    ForceEffect effect = forceEffectFor(c.durationMs, c.x, c.y);
    EXPECT_EQ(effect.durationMs, c.duration);
    EXPECT_EQ(effect.directionX, c.dirX);
    EXPECT_EQ(effect.directionY, c.dirY);
    EXPECT_EQ(effect.magnitude, c.magnitude);
  }
}

// The error log goes to a folder of this test's own.
class StartWithoutWindow : public testing::TemporaryFolderTest {
 protected:
  std::string log() const { return errorLog(); }
};

TEST_F(StartWithoutWindow, KeyboardAndCapturedMouseFailLoggedAndInputGoesOn) {
  {
    InputSystem input;
    EXPECT_EQ(input.startInput(nullptr, nullptr, false), kNoKeyboardDevice);
    EXPECT_EQ(input.pointerMode, 1) << "no captured mouse asked for: the pointer is free";
    input.updateKeyboard();
    EXPECT_FALSE(input.isKeyDown(1));
    EXPECT_EQ(input.readTypedCharacter(), 0);
  }
  EXPECT_EQ(log(), "No DX_KB\r\n");
  {
    InputSystem input;
    EXPECT_EQ(input.startInput(nullptr, nullptr, true), kNoMouseDevice);
    EXPECT_EQ(input.pointerMode, 1) << "the pointer falls back to free";
    MouseReading reading;
    EXPECT_EQ(input.readMouse(&reading), 1);
    EXPECT_EQ(reading.left + reading.right + reading.middle, 0);
  }
  EXPECT_EQ(log(), "No DX_KB\r\nNo DX_KB\r\nNo DX_Mouse\r\n");
}

}  // namespace
}  // namespace kestrum
