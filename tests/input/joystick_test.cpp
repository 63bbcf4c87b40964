// Joysticks through a virtual SDL joystick: the axes, buttons and the first hat as the BASIC
// commands read them, a joystick plugged in after the start, and the reads of an index with no
// joystick. No window is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/engine_state.h"
#include "input/input_commands.h"
#include "input/input_system.h"
#include "platform/input_devices.h"
#include "support/temporary_folder.h"

namespace kestrum {
namespace {

constexpr int kUp = 1;
constexpr int kRight = 2;
constexpr int kDown = 4;
constexpr int kLeft = 8;

// "No DX_KB" goes to an error log of this test's own.
class VirtualJoystick : public testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    device = platform::attachVirtualJoystick("Test Stick", 6, 32, 1);
    ASSERT_GE(device, 0);
    input = new InputSystem;
    input->startInput(nullptr, nullptr, false);
    engine.input = input;
  }
  void TearDown() override {
    engine.input = nullptr;
    delete input;
    platform::detachVirtualJoystick(device);
    TemporaryFolderTest::TearDown();
  }
  int device = -1;
  InputSystem* input = nullptr;
};

TEST_F(VirtualJoystick, AxesScaleToTheUnitRange) {
  ASSERT_EQ(joystickCount(), 1.0);
  EXPECT_EQ(std::string(joystickName(0).cString()), "Test Stick");
  EXPECT_EQ(joystickX(0), 0.0) << "at rest";

  platform::setVirtualJoystickAxis(0, 0, 32767);
  platform::setVirtualJoystickAxis(0, 1, -32768);
  platform::setVirtualJoystickAxis(0, 2, 16384);
  platform::setVirtualJoystickAxis(0, 5, -8192);
  EXPECT_EQ(joystickX(0), 1.0);
  EXPECT_EQ(joystickY(0), -1.0) << "-32768 / 32767 is clamped";
  EXPECT_NEAR(joystickZ(0), 16384 / 32767.0, 1e-12);
  EXPECT_EQ(joystickRotationX(0), 0.0);
  EXPECT_NEAR(joystickRotationZ(0), -8192 / 32767.0, 1e-12);

  double x = 9;
  double y = 9;
  double button1 = 9;
  double button2 = 9;
  platform::setVirtualJoystickButton(0, 1, true);
  getJoystickState(x, y, button1, button2);
  EXPECT_EQ(x, 1.0);  // 32767 / 30000 truncated
  EXPECT_EQ(y, -1.0);
  EXPECT_EQ(button1, 0.0);
  EXPECT_EQ(button2, 128.0);
}

TEST_F(VirtualJoystick, ButtonsReadRawAndOutsideZeroToThirtyOneReadZero) {
  platform::setVirtualJoystickButton(0, 0, true);
  platform::setVirtualJoystickButton(0, 31, true);
  EXPECT_EQ(joystickButton(0, 0), 128.0);
  EXPECT_EQ(joystickButton(0, 31), 128.0);
  EXPECT_EQ(joystickButton(0, 1), 0.0);
  EXPECT_EQ(joystickButton(0, 32), 0.0);
  EXPECT_EQ(joystickButton(0, -1), 0.0);
  EXPECT_EQ(joystickButton(0, NAN), 128.0) << "NaN truncates to button 0";
  platform::setVirtualJoystickButton(0, 0, false);
  EXPECT_EQ(joystickButton(0, 0), 0.0);
}

TEST_F(VirtualJoystick, FirstHatIsThePointOfView) {
  struct Case {
    int direction;
    uint32_t angle;
    double povX, povY;
  } cases[] = {
      {0, 0xFFFFFFFFu, 0, 0},       {kUp, 0, 0, -1},
      {kRight, 9000, 1, 0},         {kDown, 18000, 0, 1},
      {kLeft, 27000, -1, 0},        {kUp | kRight, 4500, 0, 0},  // diagonals move neither way
      {kDown | kLeft, 22500, 0, 0},
  };
  for (const Case& c : cases) {
    platform::setVirtualJoystickHat(0, 0, c.direction);
    JoystickState state{};
    ASSERT_EQ(input->readJoystick(0, &state), 1);
    EXPECT_EQ(state.pointOfView[0], c.angle) << "direction " << c.direction;
    EXPECT_EQ(state.pointOfView[1], 0xFFFFFFFFu) << "the stick has one hat";
    EXPECT_EQ(joystickPovX(0), c.povX) << "direction " << c.direction;
    EXPECT_EQ(joystickPovY(0), c.povY) << "direction " << c.direction;
  }
}

TEST_F(VirtualJoystick, MissingIndexReadsZeroAndForceIsHarmless) {
  for (int missing : {1, 10, -1}) {
    JoystickState state{};
    EXPECT_EQ(input->readJoystick(missing, &state), 0);
  }
  for (double index : {1.0, 10.0, -1.0, 1e12, 3.0}) {
    EXPECT_EQ(joystickX(index), 0.0);
    EXPECT_EQ(joystickButton(index, 0), 0.0);
    EXPECT_EQ(joystickPovY(index), 0.0) << "centred, not up";
    EXPECT_EQ(std::string(joystickName(index).cString()), "");
  }
  // The virtual stick has no force feedback: nothing happens, nothing fails.
  joystickForce(0, 100, 1, 1);
  joystickForce(5, 100, 1, 1);
}

// Before start-up and after the stop there is no input system: every stick reads as missing,
// its point of view centred rather than up.
TEST(JoystickWithoutInput, ReadsAsAMissingStick) {
  ASSERT_EQ(engine.input, nullptr);
  EXPECT_EQ(joystickPovY(0), 0.0);
  EXPECT_EQ(joystickPovX(0), 0.0);
  EXPECT_EQ(joystickX(0), 0.0);
  EXPECT_EQ(joystickButton(0, 0), 0.0);
}

TEST_F(VirtualJoystick, StickPluggedInLaterJoinsTheTable) {
  ASSERT_EQ(joystickCount(), 1.0);
  int second = platform::attachVirtualJoystick("Second Stick", 2, 4, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(joystickCount(), 2.0);
  EXPECT_EQ(std::string(joystickName(1).cString()), "Second Stick");
  platform::setVirtualJoystickAxis(1, 0, -32768);
  EXPECT_EQ(joystickX(1), -1.0);
  EXPECT_EQ(joystickX(0), 0.0);
  platform::detachVirtualJoystick(second);
  EXPECT_EQ(joystickX(1), 0.0) << "an unplugged stick reads zero";
}

}  // namespace
}  // namespace kestrum
