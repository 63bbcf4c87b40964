// InputSystem: the one keyboard, mouse and joystick object. Keys are addressed by the
// runtime's DirectInput-numbered scan codes (0 to 255); the keyboard state is refreshed once
// per presented frame and whenever a key is asked for, the mouse once per frame. Also the
// translation of key presses into typed characters for text entry.
// Needs: the platform's input devices (keyboard latch, pointer, joysticks, haptics) and error
// log.
#pragma once

#include <cstdint>

#include "core/basic_string.h"

namespace kestrum {

namespace platform {
struct Window;
}

inline constexpr int kMaxJoysticks = 10;

// Start-up results besides 1 (everything started).
inline constexpr uint32_t kNoKeyboardDevice = 0x8000000Bu;
inline constexpr uint32_t kNoMouseDevice = 0x8000000Cu;

// The result of readMouse. Buttons are non-zero while pressed.
struct MouseReading {
  int16_t left = 0;
  int16_t right = 0;
  int16_t middle = 0;
  int16_t dx = 0;
  int16_t dy = 0;
  int16_t wheel = 0;
};

// The result of readJoystick, in the 80-byte layout games expect: axes -32768 .. 32767,
// points of view in hundredths of degrees (0xFFFFFFFF centred), buttons 0x80 while pressed.
// A point of view that points nowhere.
inline constexpr uint32_t kPointOfViewCentred = 0xFFFFFFFFu;

// A fresh record reads as a missing stick: axes and buttons 0, every point of view centred.
struct JoystickState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t rotationX = 0;
  int32_t rotationY = 0;
  int32_t rotationZ = 0;
  int32_t sliders[2] = {};
  uint32_t pointOfView[4] = {kPointOfViewCentred, kPointOfViewCentred, kPointOfViewCentred,
                             kPointOfViewCentred};
  uint8_t buttons[32] = {};
};
static_assert(sizeof(JoystickState) == 80, "the joystick record is 80 bytes");

class InputSystem {
 public:
  InputSystem();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Returns 1, or kNoKeyboardDevice / kNoMouseDevice for the last device that failed (each
  // logged); the runtime goes on without it.
  uint32_t startInput(platform::Window* window, void* instance, bool useDirectMouse);
  void updateKeyboard();
  bool isKeyDown(int scanCode) const;
  // Fills record; the motion and wheel are taken fresh once per frame (newFrame) and repeated
  // until the next. Returns 1.
  int readMouse(MouseReading* record);
  bool anyMouseButton();
  void setPointerMode(bool free);
  // Returns 1, or 0 with the record zeroed (centred points of view) when no joystick is at
  // index.
  int readJoystick(int index, JoystickState* record);
  void joystickName(int index, BasicString& name);
  int joystickCount();
  void playForce(int index, double durationMs, double x, double y);
  int translateScanCode(int scanCode) const;
  int readTypedCharacter();
  int anyCharacterKey();
  void stopInput();

  // 1. The runtime's own pointer position, client pixels.
  int32_t mouseX = 100;
  int32_t mouseY = 100;
  // 7.
  platform::Window* window = nullptr;
  // 8. Bit 7 set while the key is down.
  uint8_t keyState[256] = {};
  // 9. 1 = free system pointer, 0 = captured pointer moved by relative motion.
  uint8_t pointerMode = 0;
  // 11.
  int32_t joystickTotal = 0;
  // 12. Set by frame presentation; the next mouse read takes fresh motion and clears it.
  uint8_t newFrame = 1;
  // 13.
  int16_t cachedDx = 0;
  int16_t cachedDy = 0;
  int16_t cachedWheel = 0;
  // Whether the devices exist: the keyboard's events arrive, the pointer can be captured.
  bool keyboardDevice = false;
  bool mouseDevice = false;

 private:
  int firstTypedCharacter();
  bool started_ = false;
};

// The character last reported by text entry, shared by readTypedCharacter and anyCharacterKey.
extern uint8_t lastTypedCharacter;

// The constant force of playForce: x and y clamped to -1 .. 1, direction (x, y) × 32767,
// magnitude (x² + y²) × 10000 / 2 truncated, duration in whole ms.
struct ForceEffect {
  uint32_t durationMs;
  int32_t directionX;
  int32_t directionY;
  int32_t magnitude;
};
ForceEffect forceEffectFor(double durationMs, double x, double y);

// Keeps the runtime's pointer position inside the screen (the renderer's size once it exists).
void clampPointerToScreen(InputSystem& input);

}  // namespace kestrum
