// The BASIC commands that read the keyboard, the mouse and the joysticks, over the one
// InputSystem of EngineState. Before the input system exists every read is 0 (or empty) and
// every setting does nothing.
// Needs: EngineState, InputSystem, the renderer's screen size for the mouse clamp.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// 1 while the key with scanCode AND 255 is down, after a keyboard refresh.
double keyDown(double scanCode);
// One typed character as a text, or "" (a held key types once).
BasicString readKey();
// The runtime's pointer position clamped to the screen (and kept clamped), the left and right
// buttons as 1 or 0.
void getMouseState(double& x, double& y, double& left, double& right);
// 0: dx, 1: dy, 2: the wheel's sign, 3 to 5: left, right, middle button; else 0.
double mouseAxis(double axis);
// Sets the runtime's pointer position; the system pointer is not moved.
void setMousePosition(double x, double y);
// Free system pointer with the arrow shown (non-zero) or hidden / captured (0).
void showSystemPointer(double show);

// Joystick axes divided by 32767 and clamped to -1 .. 1.
double joystickX(double index);
double joystickY(double index);
double joystickZ(double index);
double joystickRotationX(double index);
double joystickRotationY(double index);
double joystickRotationZ(double index);
// The raw button byte (non-zero while pressed); 0 for buttons outside 0 .. 31.
double joystickButton(double index, double button);
// The first point of view: -1 up, 1 down / 1 right, -1 left, else 0.
double joystickPovY(double index);
double joystickPovX(double index);
// Joystick 0: x / 30000 and y / 30000 truncated, the raw bytes of its first two buttons.
void getJoystickState(double& x, double& y, double& button1, double& button2);
BasicString joystickName(double index);
double joystickCount();
void joystickForce(double index, double durationMs, double x, double y);

}  // namespace kestrum
