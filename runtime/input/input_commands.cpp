// The BASIC input commands: argument truncation, the clamps and the conversions to doubles
// over InputSystem.
// Needs: EngineState, InputSystem.
#include "input/input_commands.h"

#include <algorithm>
#include <cmath>

#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "input/input_system.h"
#include "platform/window.h"

namespace kestrum {

namespace {

// Value-initialised, so without an input system every axis, button and point of view reads 0.
JoystickState readState(double index) {
  JoystickState state{};
  if (engine.input != nullptr) engine.input->readJoystick(saturateToInt32(index), &state);
  return state;
}

// Dividing by 32767 puts -32768 just below -1, and the clamp brings it back to -1; 16384 gives
// about 0.5.
double unitAxis(int32_t value) { return std::clamp(value / 32767.0, -1.0, 1.0); }

MouseReading readMouseNow() {
  MouseReading reading;
  if (engine.input != nullptr) engine.input->readMouse(&reading);
  return reading;
}

}  // namespace

double keyDown(double scanCode) {
  if (engine.input == nullptr) return 0.0;
  engine.input->updateKeyboard();
  // The keyboard is refreshed before the test, and the AND wraps codes, so 257 reads key 1.
  return engine.input->isKeyDown(saturateToInt32(scanCode) & 255) ? 1.0 : 0.0;
}

BasicString readKey() {
  BasicString text;
  if (engine.input == nullptr) return text;
  int character = engine.input->readTypedCharacter();
  // A 0 means no new character: a held key or no key gives "".
  if (character != 0) {
    char one[2] = {static_cast<char>(character), '\0'};
    text.assign(one);
  }
  return text;
}

void getMouseState(double& x, double& y, double& left, double& right) {
  // The mouse is read before the clamp, because a read that opens a new frame moves the stored
  // position, and the clamp must act on that new position.
  MouseReading reading = readMouseNow();
  InputSystem* input = engine.input;
  if (input == nullptr) {
    x = y = left = right = 0.0;
    return;
  }
  // The clamp writes back into the input system, so a captured pointer's position stays on screen
  // for later reads.
  clampPointerToScreen(*input);
  x = input->mouseX;
  y = input->mouseY;
  left = reading.left != 0 ? 1.0 : 0.0;
  right = reading.right != 0 ? 1.0 : 0.0;
}

double mouseAxis(double axis) {
  MouseReading reading = readMouseNow();
  // Axes 0 to 2 are the per-frame values cached by readMouse, and repeated calls within a frame
  // return the same motion.
  switch (saturateToInt32(axis)) {
    case 0:
      return reading.dx;
    case 1:
      return reading.dy;
    case 2:
      return reading.wheel;
    case 3:
      return reading.left != 0 ? 1.0 : 0.0;
    case 4:
      return reading.right != 0 ? 1.0 : 0.0;
    case 5:
      return reading.middle != 0 ? 1.0 : 0.0;
    default:
      return 0.0;
  }
}

void setMousePosition(double x, double y) {
  if (engine.input == nullptr) return;
  engine.input->mouseX = saturateToInt32(x);
  engine.input->mouseY = saturateToInt32(y);
}

void showSystemPointer(double show) {
  if (engine.input == nullptr) return;
  bool free = show != 0.0;
  // setPointerMode does nothing without a captured mouse device.
  engine.input->setPointerMode(free);
  // Without a captured pointer the mode is always free; the flag still says whether the
  // system's arrow is shown over the window, which start-up hides.
  if (!engine.input->mouseDevice) platform::showPointer(free);
}

double joystickX(double index) { return unitAxis(readState(index).x); }
double joystickY(double index) { return unitAxis(readState(index).y); }
double joystickZ(double index) { return unitAxis(readState(index).z); }
double joystickRotationX(double index) { return unitAxis(readState(index).rotationX); }
double joystickRotationY(double index) { return unitAxis(readState(index).rotationY); }
double joystickRotationZ(double index) { return unitAxis(readState(index).rotationZ); }

double joystickButton(double index, double button) {
  int which = saturateToInt32(button);
  // Outside 0 .. 31, 0 is returned without reading the joystick.
  if (which < 0 || which > 31) return 0.0;
  return readState(index).buttons[which];
}

double joystickPovY(double index) {
  uint32_t view = readState(index).pointOfView[0];
  // Only the exact values 0 and 18000 count; every other value reads 0.
  if (view == 0) return -1.0;
  if (view == 18000) return 1.0;
  return 0.0;
}

double joystickPovX(double index) {
  uint32_t view = readState(index).pointOfView[0];
  if (view == 9000) return 1.0;
  if (view == 27000) return -1.0;
  return 0.0;
}

void getJoystickState(double& x, double& y, double& button1, double& button2) {
  JoystickState state = readState(0);
  // Truncation gives ±1 only near full travel: 32767 / 30000 is about 1.09, which gives 1, and
  // 29999 gives 0.
  x = std::trunc(state.x / 30000.0);
  y = std::trunc(state.y / 30000.0);
  // Buttons count from 1 here, as the first two a player presses.
  button1 = state.buttons[0];
  button2 = state.buttons[1];
}

BasicString joystickName(double index) {
  BasicString name;
  if (engine.input != nullptr) engine.input->joystickName(saturateToInt32(index), name);
  return name;
}

// The count is refreshed from the platform on every call once input has started.
double joystickCount() { return engine.input != nullptr ? engine.input->joystickCount() : 0.0; }

void joystickForce(double index, double durationMs, double x, double y) {
  if (engine.input != nullptr) engine.input->playForce(saturateToInt32(index), durationMs, x, y);
}

}  // namespace kestrum
