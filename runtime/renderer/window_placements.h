// The placement table: where each shown window of the runtime was before a display-mode
// change, so that leaving full screen puts them back.
// Needs: the platform's windows and clock.
#pragma once

namespace kestrum {

inline constexpr int kPlacementCapacity = 256;

// Records the placement of every shown window of the runtime, at most 256.
void snapshotWindowPlacements();
// Puts every recorded window that still exists back where it was recorded.
void restoreWindowPlacements();
// Restores, waits 500 ms for the display to settle after a mode change, restores again.
void restoreWindowPlacementsTwice();
// The number of windows recorded by the last snapshot.
int windowPlacementCount();

}  // namespace kestrum
