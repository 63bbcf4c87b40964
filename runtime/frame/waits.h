// The waits that take control from the game for a while (any input, a key, a mouse click),
// the Escape switch, the main window's handle and the box-overlap test. Every wait keeps the
// window answering and honours the end paths: Escape while escapeEnds is 1, closing the window.
// Needs: EngineState, InputSystem, the window procedure's pump, the program stop.
#pragma once

#include "platform/window.h"

namespace kestrum {

// escapeEnds = 1 when flag is non-zero (NaN included), else 0.
void setEscapeEnds(double flag);
platform::Window* getWindowHandle();
// Returns as soon as a key is down, the mouse report changed or a joystick is active, or
// after 8 passes of about 5 ms.
void waitForAnyInput();
// Waits for a key that types a character.
void waitForKey();
// Waits for a held button to be released, then for a new click.
void waitForMouse();
// 1 when the two boxes overlap or touch (negative sizes allowed), else 0.
double boxesOverlap(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                    double h2);

}  // namespace kestrum
