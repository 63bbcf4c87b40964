// The window procedure: what the runtime does with the window's events (pause on focus loss,
// the orderly stop on close and on SIGTERM/SIGINT), the event pump, the placement table of the
// runtime's own windows, and taking the window off the screen before a system dialog.
// Needs: EngineState, the platform's window and events, programStop.
#pragma once

#include "platform/window.h"

namespace kestrum {

inline constexpr int kPlacementCapacity = 256;

// Handles one event of the platform's queue. May end the process (close or quit request).
void windowProcedure(const platform::WindowEvent& event);

// Handles every waiting event without waiting for new ones; returns 1.
int pumpMessages();

// Records the placement of every shown window of the runtime, at most 256.
void snapshotWindowPlacements();
// Puts every recorded window that still exists back where it was recorded.
void restoreWindowPlacements();
// Restores, waits 500 ms for the display to settle after a mode change, restores again.
void restoreWindowPlacementsTwice();
// The number of windows recorded by the last snapshot.
int windowPlacementCount();

// Leaves full screen and hides the main window so that a system dialog can take the screen.
// Returns 1.
int leaveScreenForDialog();

}  // namespace kestrum
