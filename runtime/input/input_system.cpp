// InputSystem on the platform's SDL devices. The keyboard state is latched by the platform, so
// a tap shorter than a frame still reads as down once. In the free-pointer mode the runtime's
// position follows the system pointer; captured, it moves by the relative motion, which may
// take it off the screen (the commands clamp it).
// Needs: platform input devices and error log.
#include "input/input_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/error_log.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

uint8_t lastTypedCharacter = 0;

namespace {

constexpr int kLeftShift = 42;
constexpr int kRightShift = 54;

int16_t toShort(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

// The game may have set the position anywhere (setMousePosition takes any number).
int32_t toPosition(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int16_t signOf(int value) { return static_cast<int16_t>((value > 0) - (value < 0)); }

double clampUnit(double value) {
  if (std::isnan(value)) return 0.0;
  return std::clamp(value, -1.0, 1.0);
}

}  // namespace

ForceEffect forceEffectFor(double durationMs, double x, double y) {
  x = clampUnit(x);
  y = clampUnit(y);
  ForceEffect effect{};
  double duration = std::isnan(durationMs) ? 0.0 : std::clamp(durationMs, 0.0, 4294967295.0);
  effect.durationMs = static_cast<uint32_t>(duration);
  effect.directionX = static_cast<int32_t>(x * 32767.0);
  effect.directionY = static_cast<int32_t>(y * 32767.0);
  effect.magnitude = static_cast<int32_t>((x * x + y * y) * 10000.0 / 2.0);
  return effect;
}

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() { stopInput(); }

uint32_t InputSystem::startInput(platform::Window* targetWindow, void* /*instance*/,
                                 bool useDirectMouse) {
  uint32_t result = 1;
  window = targetWindow;
  started_ = true;
  keyboardDevice = platform::startInputDevices();
  platform::refreshInputEvents();
  platform::pointerPosition(window, &mouseX, &mouseY);
  if (!keyboardDevice) {
    platform::appendErrorLog("No DX_KB");
    result = kNoKeyboardDevice;
  }
  pointerMode = 0;
  mouseDevice = false;
  if (useDirectMouse) {
    mouseDevice = platform::capturePointer(true);
    if (!mouseDevice) {
      platform::appendErrorLog("No DX_Mouse");
      result = kNoMouseDevice;
    }
  }
  if (!mouseDevice) pointerMode = 1;
  joystickTotal = platform::openJoystickCount();
  // Motion and wheel from before the start are not the game's.
  int dx = 0;
  int dy = 0;
  int wheel = 0;
  platform::takeMouseMotion(&dx, &dy, &wheel);
  return result;
}

void InputSystem::updateKeyboard() {
  platform::refreshInputEvents();
  platform::latchKeyboard(keyState);
}

bool InputSystem::isKeyDown(int scanCode) const {
  if (scanCode < 0 || scanCode > 255) return false;
  return (keyState[scanCode] & 0x80) != 0;
}

int InputSystem::readMouse(MouseReading* record) {
  platform::refreshInputEvents();
  if (newFrame != 0) {
    newFrame = 0;
    int relativeX = 0;
    int relativeY = 0;
    int wheel = 0;
    platform::takeMouseMotion(&relativeX, &relativeY, &wheel);
    int64_t motionX = relativeX;
    int64_t motionY = relativeY;
    if (pointerMode == 1) {
      int x = 0;
      int y = 0;
      platform::pointerPosition(window, &x, &y);
      motionX = int64_t{x} - mouseX;
      motionY = int64_t{y} - mouseY;
      mouseX = x;
      mouseY = y;
    } else {
      mouseX = toPosition(mouseX + motionX);
      mouseY = toPosition(mouseY + motionY);
    }
    cachedDx = toShort(motionX);
    cachedDy = toShort(motionY);
    cachedWheel = signOf(wheel);
  }
  record->dx = cachedDx;
  record->dy = cachedDy;
  record->wheel = cachedWheel;
  bool buttons[3];
  platform::latchMouseButtons(buttons);
  record->left = buttons[0] ? 1 : 0;
  record->right = buttons[1] ? 1 : 0;
  record->middle = buttons[2] ? 1 : 0;
  return 1;
}

bool InputSystem::anyMouseButton() {
  platform::refreshInputEvents();
  bool buttons[3];
  platform::latchMouseButtons(buttons);
  return buttons[0] || buttons[1] || buttons[2];
}

void InputSystem::setPointerMode(bool free) {
  uint8_t mode = free ? 1 : 0;
  if (mode == pointerMode || !mouseDevice) return;
  pointerMode = mode;
  platform::capturePointer(!free);
  if (free) {
    platform::movePointer(window, mouseX, mouseY);
    platform::showPointer(true);
  }
  // Motion gathered in the other mode would jump the position at the next read.
  int dx = 0;
  int dy = 0;
  int wheel = 0;
  platform::takeMouseMotion(&dx, &dy, &wheel);
}

int InputSystem::readJoystick(int index, JoystickState* record) {
  platform::JoystickSample sample;
  bool present = platform::readJoystickDevice(index, &sample);
  record->x = sample.axes[0];
  record->y = sample.axes[1];
  record->z = sample.axes[2];
  record->rotationX = sample.axes[3];
  record->rotationY = sample.axes[4];
  record->rotationZ = sample.axes[5];
  record->sliders[0] = sample.axes[6];
  record->sliders[1] = sample.axes[7];
  std::memcpy(record->pointOfView, sample.hats, sizeof record->pointOfView);
  std::memcpy(record->buttons, sample.buttons, sizeof record->buttons);
  return present ? 1 : 0;
}

void InputSystem::joystickName(int index, BasicString& name) {
  name.assign(platform::joystickDeviceName(index).c_str());
}

int InputSystem::joystickCount() {
  // Joysticks plugged in while the game runs join at the end of the table.
  if (started_) joystickTotal = platform::openJoystickCount();
  return joystickTotal;
}

void InputSystem::playForce(int index, double durationMs, double x, double y) {
  ForceEffect effect = forceEffectFor(durationMs, x, y);
  platform::ConstantForce force;
  force.durationMs = effect.durationMs;
  force.directionX = effect.directionX;
  force.directionY = effect.directionY;
  force.magnitude = effect.magnitude;
  platform::playConstantForce(index, force);
}

int InputSystem::translateScanCode(int scanCode) const {
  switch (scanCode) {
    case 14:
      return 8;
    case 28:
    case 156:
      return 10;
    case 42:
    case 58:
    case 221:
    case 29:
    case 54:
    case 56:
    case 69:
      return 0;
    default:
      break;
  }
  // What the layout typed for the held key (shift included) wins over its plain character.
  int character = platform::typedCharacter(scanCode);
  if (character == 0) character = platform::unshiftedCharacter(scanCode);
  // Control characters other than backspace and Enter type nothing, Delete's 0x7F included.
  if (character >= 127 || (character < 32 && character != 8 && character != 10)) return 0;
  return character;
}

int InputSystem::firstTypedCharacter() {
  updateKeyboard();
  int character = 0;
  for (int code = 0; code < 255 && character == 0; ++code) {
    if (isKeyDown(code)) character = translateScanCode(code);
  }
  if (character >= 'a' && character <= 'z' && (isKeyDown(kLeftShift) || isKeyDown(kRightShift))) {
    character -= 32;
  }
  return character;
}

int InputSystem::readTypedCharacter() {
  int character = firstTypedCharacter();
  if (character == lastTypedCharacter) return 0;
  lastTypedCharacter = static_cast<uint8_t>(character);
  return character;
}

int InputSystem::anyCharacterKey() {
  int character = firstTypedCharacter();
  if (character == 0 || character == lastTypedCharacter) {
    // Releasing every key re-arms the entry, as in readTypedCharacter.
    if (character == 0) lastTypedCharacter = 0;
    return 0;
  }
  lastTypedCharacter = static_cast<uint8_t>(character);
  return 1;
}

void InputSystem::stopInput() {
  if (!started_) return;
  if (pointerMode == 0 && mouseDevice) setPointerMode(true);
  platform::stopInputDevices();
  started_ = false;
  keyboardDevice = false;
  mouseDevice = false;
}

void clampPointerToScreen(InputSystem& input) {
  ScreenSize screen = screenSize();
  input.mouseX = std::clamp(input.mouseX, 0, std::max(screen.width - 1, 0));
  input.mouseY = std::clamp(input.mouseY, 0, std::max(screen.height - 1, 0));
}

}  // namespace kestrum
