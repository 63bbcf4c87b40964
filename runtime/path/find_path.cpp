// findPath: turns the game's arrays and numbers into a search request, runs the planner once
// and writes the path array. Nothing survives the call.
// Needs: astar_planner.h, core/basic_array.h (dimension raises error 7 when memory runs out).
#include "path/path_commands.h"

#include <cmath>
#include <cstdint>

#include "path/astar_planner.h"

namespace kestrum {

namespace {

// Truncated toward zero; false when the number has no int32 value (not a number, or too large),
// which can only mean a cell off the map.
bool truncateCoordinate(double value, int32_t& out) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// The map is the first two dimensions of an array of two or more, whose storage must cover
// every cell. Cell (x, y) sits at y * width + x, so an array of several layers is searched on
// its first: games keep their layers of one level in one array.
bool mapSize(const BasicArray& map, int32_t& width, int32_t& height) {
  if (map.dimensions < 2 || map.size1 <= 0 || map.size2 <= 0 || map.data == nullptr) {
    return false;
  }
  if (int64_t{map.size1} * map.size2 > map.elementCapacity) return false;
  width = map.size1;
  height = map.size2;
  return true;
}

}  // namespace

double findPath(const BasicArray& map, BasicArray& path, double weight, double x1, double y1,
                double x2, double y2) {
  SearchRequest request;
  if (!mapSize(map, request.width, request.height)) return 0;
  if (!truncateCoordinate(x1, request.startX) || !truncateCoordinate(y1, request.startY) ||
      !truncateCoordinate(x2, request.goalX) || !truncateCoordinate(y2, request.goalY)) {
    return 0;
  }
  request.diagonalCost = 1;
  request.allowDiagonal = 0;
  request.poolSize = 0;
  request.openCapacity = 0;
  request.hashBits = 8;
  request.weight =
      std::isnan(weight) ? 0.0f : static_cast<float>(std::fmin(std::fmax(weight, 0.0), 1.0));
  request.cells = map.data;

  AStarPlanner planner;
  if (!setupSearch(planner, request)) return 0;
  planner.startSearch();
  planner.runSearch();
  if (planner.path == nullptr) {
    dimension(path, 0, 0);
    return 0;
  }
  int32_t count = 0;
  for (const Node* node = planner.path; node != nullptr; node = node->parent) ++count;
  // The path array may be the map itself; the planner works on its own copy of the costs.
  dimension(path, count, 2);
  int32_t row = count - 1;
  for (const Node* node = planner.path; node != nullptr; node = node->parent, --row) {
    elementAt(path, row, 0) = node->x;
    elementAt(path, row, 1) = node->y;
  }
  planner.resetSearch();
  return count;
}

}  // namespace kestrum
