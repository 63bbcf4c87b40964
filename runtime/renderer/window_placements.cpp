// The placement table of the runtime's own windows.
// Needs: the platform's windows and clock.
#include "renderer/window_placements.h"

#include "platform/clock.h"
#include "platform/window.h"

namespace kestrum {

namespace {

// windows and placements are parallel arrays; only their first count entries belong to the last
// snapshot.
struct PlacementTable {
  int count = 0;
  platform::Window* windows[kPlacementCapacity] = {};
  platform::WindowPlacement placements[kPlacementCapacity];
};

PlacementTable placementTable;

}  // namespace

// Each snapshot replaces the table. A window whose placement cannot be read is skipped and the
// later ones move up, so entries stay contiguous; listShownWindows is given the capacity as its
// limit.
void snapshotWindowPlacements() {
  platform::Window* shown[kPlacementCapacity];
  int count = platform::listShownWindows(shown, kPlacementCapacity);
  placementTable.count = 0;
  for (int i = 0; i < count; ++i) {
    platform::WindowPlacement placement;
    if (!platform::readPlacement(shown[i], &placement)) continue;
    placementTable.windows[placementTable.count] = shown[i];
    placementTable.placements[placementTable.count] = placement;
    ++placementTable.count;
  }
}

void restoreWindowPlacements() {
  for (int i = 0; i < placementTable.count; ++i) {
    // A window closed since the snapshot is skipped instead of being given a placement.
    if (platform::windowExists(placementTable.windows[i])) {
      platform::applyPlacement(placementTable.windows[i], placementTable.placements[i]);
    }
  }
}

void restoreWindowPlacementsTwice() {
  restoreWindowPlacements();
  platform::sleepMs(500.0);
  restoreWindowPlacements();
}

int windowPlacementCount() { return placementTable.count; }

}  // namespace kestrum
