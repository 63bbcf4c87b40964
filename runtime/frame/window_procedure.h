// The window procedure: what the runtime does with the window's events (pause on focus loss,
// the orderly stop on close and on SIGTERM/SIGINT), the event pump, and taking the window off
// the screen before a system dialog.
// Needs: EngineState, the platform's window and events, programStop.
#pragma once

#include "platform/window.h"

namespace kestrum {

// Handles one event of the platform's queue. May end the process (close or quit request).
void windowProcedure(const platform::WindowEvent& event);

// Handles every waiting event without waiting for new ones; returns 1.
int pumpMessages();

// Leaves full screen and hides the main window so that a system dialog can take the screen.
// Returns 1.
int leaveScreenForDialog();

}  // namespace kestrum
