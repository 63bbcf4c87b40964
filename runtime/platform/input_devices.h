// Keyboard, mouse, joysticks and force feedback on SDL, in the runtime's own terms: keys are
// addressed by the runtime's DirectInput-numbered scan codes (0 to 255), never by SDL's.
// Keyboard, mouse, wheel and text events are watched as SDL queues them, so nothing in the
// window procedure has to forward them, and a key pressed and released between two reads is
// still seen by the reads that follow (the latch: a tap reads as down for 40 ms after a read
// first saw it). Everything read here passes the input door (input_door.h), which records it
// or, while a replay runs, answers in the devices' place.
// Needs: SDL2 events, keyboard, mouse, joystick and haptic subsystems; the input door.
#pragma once

#include <cstdint>
#include <string>

namespace kestrum::platform {

struct Window;

inline constexpr int kScanCodeCount = 256;
inline constexpr int kJoystickCapacity = 10;

// Starts watching input events and the joystick and haptic subsystems, and opens the joysticks
// present. False when no keyboard events can arrive (the video subsystem is not running).
bool startInputDevices();
// Closes the joysticks, stops the watch and the subsystems started above.
void stopInputDevices();
// The joystick part of the two above: the joystick and haptic subsystems with the sticks
// present, and closing them again.
void startJoysticks();
void stopJoysticks();

// The SDL scan code that a runtime scan code names, or 0 when the code names no key.
int sdlScanCodeFor(int scanCode);
// The runtime scan code of an SDL scan code, or 0 when the runtime has none for that key.
int scanCodeForSdl(int sdlScanCode);

// The watch of keyboard and mouse events (input_watch.cpp), started and stopped with the
// devices above; starting empties the latched state.
void startWatchingInput();
void stopWatchingInput();

// Lets SDL read the system's queues so that the state below is current (one read of the
// devices). The events stay queued for the window procedure.
void refreshInputEvents();
// Writes 0x80 for every key that is down or whose latched tap is still being reported, else 0.
void latchKeyboard(uint8_t state[kScanCodeCount]);
// The character the key types without any modifier in the current layout, 0 when it types
// none or one above 127.
int unshiftedCharacter(int scanCode);
// The character the last text event typed for this key's latest press (with shift or another
// modifier as the layout has it), 0 when none.
int typedCharacter(int scanCode);

// The pointer's position in window's client pixels, wherever the pointer is: left of or above
// the window it is negative, past its right or bottom edge beyond its size.
void pointerPosition(Window* window, int* x, int* y);
// The relative motion and the wheel's sum since the last call (wheel forward positive).
void takeMouseMotion(int* dx, int* dy, int* wheel);
// Left, right and middle: down now or a latched click, as for the keys.
void latchMouseButtons(bool down[3]);
// Captured (relative) pointer or the free system pointer. False when the system refuses.
bool capturePointer(bool captured);
// Places the system pointer at client pixels (x, y) of window.
void movePointer(Window* window, int x, int y);

// The joystick state as delivered: axes -32768 to 32767 (x, y, z, rotation x, y, z, then two
// sliders), hats as hundredths of degrees clockwise from up (0xFFFFFFFF centred), buttons
// 0x80 while pressed.
struct JoystickSample {
  int32_t axes[8];
  uint32_t hats[4];
  uint8_t buttons[32];
};

// Opens joysticks attached since the last call (at most 10 in all) and returns how many are
// open. Joysticks keep their index for the whole run.
int openJoystickCount();
// False, with the sample zeroed, when no joystick is open at index or it was unplugged.
bool readJoystickDevice(int index, JoystickSample* sample);
std::string joystickDeviceName(int index);

// A constant force in the runtime's terms: direction components and magnitude scaled to
// 0 .. 10000 (full strength), converted to SDL's ranges when it is played.
struct ConstantForce {
  uint32_t durationMs = 0;
  int32_t directionX = 0;  // -32767 .. 32767
  int32_t directionY = 0;
  int32_t magnitude = 0;  // 0 .. 10000
};
// Plays force once on joystick index; false when it has no force feedback.
bool playConstantForce(int index, const ConstantForce& force);

// Test and tool support: a virtual joystick whose axes, buttons and hats the caller sets.
// Returns its SDL device index, or -1.
int attachVirtualJoystick(const char* name, int axes, int buttons, int hats);
void detachVirtualJoystick(int deviceIndex);
// The setters address the virtual joystick opened at runtime index.
void setVirtualJoystickAxis(int index, int axis, int16_t value);
void setVirtualJoystickButton(int index, int button, bool pressed);
// direction: 0 centred, else one of 1 up, 2 right, 4 down, 8 left, or two of them ORed.
void setVirtualJoystickHat(int index, int hat, int direction);

}  // namespace kestrum::platform
