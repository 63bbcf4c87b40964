// The game's path-finding command, findPath, over a number array of the map.
// Needs: the planner (astar_planner.h) and BasicArray (core/basic_array.h).
#pragma once

#include "core/basic_array.h"

namespace kestrum {

// Searches map (cell (x, y) is element (x, y); values <= 0 are walls, the rest relative costs)
// from (x1, y1) to (x2, y2) in four directions, ordering by cost and distance blended by weight
// (0 ... 1). On success path becomes n x 2, row 0 the start and row n - 1 the goal, x in column
// 0 and y in column 1, and n is returned. With no way through, path becomes 0 x 0 and 0 is
// returned. A map of three or four dimensions is searched on its first layer (the cells whose
// later indices are 0). A request that cannot be searched (a map of one dimension, start or goal
// off the map, start equal to goal, no positive cell, or a map too large for memory) returns 0
// and leaves path untouched.
double findPath(const BasicArray& map, BasicArray& path, double weight, double x1, double y1,
                double x2, double y2);

}  // namespace kestrum
