// The input system's places in the runtime's life: created and started by engine start-up,
// polled by every presented frame (where Escape and left Alt + F4 end the program), refreshed
// after a debugger break, shut down by the program stop.
// Needs: EngineState, InputSystem, the program stop.
#pragma once

namespace kestrum {

// Start-up: creates the InputSystem into EngineState (before the renderer).
void createInputSystem();
// Start-up: starts it for the main window; directMouse non-zero captures the pointer.
void startInputSystem();
// Frame presentation: refreshes the keyboard and marks a new frame for the mouse; ends the
// program with code 0 on Escape (while escapeEnds is 1) and on left Alt + F4.
void pollInputForFrame();
// After a debugger break: fresh keyboard state and fresh mouse motion.
void refreshInputAfterBreak();
// Program stop: releases the pointer and the devices and destroys the InputSystem.
void shutDownInputSystem();

}  // namespace kestrum
