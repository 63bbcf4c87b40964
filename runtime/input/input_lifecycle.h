// The input system's places in the runtime's life: created and started by engine start-up,
// polled by every presented frame, refreshed after a debugger break, stopped by the program
// stop. Input only reports the end keys; the frame decides to end the program.
// Needs: EngineState, InputSystem.
#pragma once

namespace kestrum::input {

// Start-up: creates the InputSystem into EngineState (before the renderer).
void create();
// Start-up: starts it for the main window; directMouse non-zero captures the pointer.
void start();
// Frame presentation, before the swap: refreshes the keyboard and marks a new frame for the
// mouse. True when an end key is down: Escape (while escapeEnds is 1) or left Alt + F4.
bool atFrameEnd();
// After a debugger break: fresh keyboard state and fresh mouse motion.
void refreshAfterBreak();
// Program stop: releases the pointer and the devices and destroys the InputSystem.
void stop();

}  // namespace kestrum::input
