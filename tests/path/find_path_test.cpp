// findPath through the game's arrays: the results the command promises, the arrays it must
// leave alone, and maps or arguments that are not fit to search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "core/basic_array.h"
#include "path/path_commands.h"

namespace kestrum {
namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// rows[y][x]: the map as it reads on the page.
BasicArray makeMap(const std::vector<std::vector<double>>& rows) {
  // Width comes from rows[0], so rows must be non-empty and every row at least that long; x is the
  // first index, which makes size1 the width and size2 the height, as cheapestCost reads them.
  BasicArray map;
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows[0].size());
  dimension(map, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) elementAt(map, x, y) = rows[y][x];
  }
  return map;
}

// A returned path holds one row per cell, with second index 0 for x and 1 for y, so a path of n
// cells is n by 2.
Cells pathCells(const BasicArray& path) {
  Cells cells;
  for (int32_t row = 0; row < path.size1; ++row) {
    cells.emplace_back(static_cast<int32_t>(elementAt(path, row, 0)),
                       static_cast<int32_t>(elementAt(path, row, 1)));
  }
  return cells;
}

// A path array that already holds something the command must not touch.
BasicArray filledPath() {
  // Three distinct values in a one-dimensional array, so that any resize or overwrite by findPath
  // shows up in expectUntouched.
  BasicArray path;
  dimension(path, 3);
  elementAt(path, 0) = 11;
  elementAt(path, 1) = 12;
  elementAt(path, 2) = 13;
  return path;
}

void expectUntouched(const BasicArray& path, const char* label) {
  EXPECT_EQ(path.dimensions, 1) << label;
  ASSERT_EQ(path.size1, 3) << label;
  EXPECT_EQ(elementAt(path, 0), 11) << label;
  EXPECT_EQ(elementAt(path, 2), 13) << label;
}

// Relative cost of entering each cell along a path, as the search counts it.
double pathCost(const BasicArray& map, const Cells& cells) {
  // Each entered cell costs its value divided by the map's largest value, plus 1 per step; the
  // start cell is not counted.
  double largest = 0;
  // Reads only size1 * size2 entries, so this suits two-dimensional maps only.
  for (int32_t i = 0; i < map.size1 * map.size2; ++i) largest = std::max(largest, map.data[i]);
  double cost = 0;
  for (size_t i = 1; i < cells.size(); ++i) {
    cost += elementAt(map, cells[i].first, cells[i].second) / largest + 1;
  }
  return cost;
}

// The cheapest cost from start to goal, by a plain Dijkstra over the same relative costs.
double cheapestCost(const BasicArray& map, int32_t sx, int32_t sy, int32_t gx, int32_t gy) {
  // The reference answer for the weight test, built from the same cost rule as pathCost and the
  // same four step directions.
  const int32_t width = map.size1;
  const int32_t height = map.size2;
  double largest = 0;
  for (int32_t i = 0; i < width * height; ++i) largest = std::max(largest, map.data[i]);
  std::vector<double> best(static_cast<size_t>(width * height),
                           std::numeric_limits<double>::infinity());
  using Item = std::pair<double, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  best[sy * width + sx] = 0;
  queue.push({0, sy * width + sx});
  while (!queue.empty()) {
    const auto [cost, cell] = queue.top();
    queue.pop();
    // A cell pushed again with a lower cost leaves a stale entry in the queue; this skips it when
    // it comes off.
    if (cost > best[cell]) continue;
    const int32_t x = cell % width;
    const int32_t y = cell / width;
    const int32_t steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    for (const auto& step : steps) {
      const int32_t nx = x + step[0];
      const int32_t ny = y + step[1];
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      const double value = elementAt(map, nx, ny);
      // Zero and negative cells are walls and are never entered.
      if (value <= 0) continue;
      const double next = cost + value / largest + 1;
      if (next < best[ny * width + nx]) {
        best[ny * width + nx] = next;
        queue.push({next, ny * width + nx});
      }
    }
  }
  // Stays infinity when the goal cannot be reached.
  return best[gy * width + gx];
}

TEST(FindPathTest, ThreeCellsInARow) {
  const BasicArray map = makeMap({{1, 1, 1}});
  BasicArray path;
  // The arguments are weight, start x and y, then goal x and y; the result is the number of cells
  // in the path, start and goal included.
  EXPECT_EQ(findPath(map, path, 0.5, 0, 0, 2, 0), 3);
  EXPECT_EQ(path.size1, 3);
  EXPECT_EQ(path.size2, 2);
  EXPECT_EQ(pathCells(path), (Cells{{0, 0}, {1, 0}, {2, 0}}));
}

// When a search runs but finds no way, findPath returns 0 and empties the path array to 0 by 0,
// unlike the requests below that are never searched and leave the path alone.
TEST(FindPathTest, NoWayThroughGivesAnEmptyPath) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> rows;
  };
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"a wall across the map", {{1, 1, 1}, {0, -2, 0}, {1, 1, 1}}},
      {"a wall of cells that are not numbers", {{1, 1, 1}, {nan, inf, -inf}, {1, 1, 1}}},
      {"a wall of values too large for a float", {{1, 1, 1}, {1e300, 1e300, 1e300}, {1, 1, 1}}},
      {"a blocked goal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
  };
  for (const Case& c : cases) {
    const BasicArray map = makeMap(c.rows);
    BasicArray path = filledPath();
    EXPECT_EQ(findPath(map, path, 0.5, 0, 0, 2, 2), 0) << c.name;
    EXPECT_EQ(path.size1, 0) << c.name;
    EXPECT_EQ(path.size2, 0) << c.name;
  }
}

// Multiplying every cell by 5 leaves every relative cost the same: a 5 on a map whose largest
// value is 5 costs 5/5 + 1 = 2, just as a 1 does on the ones map. So the count and the cells must
// match.
TEST(FindPathTest, CostsAreRelative) {
  std::mt19937 random(4);
  std::vector<std::vector<double>> ones(9, std::vector<double>(9, 1.0));
  std::bernoulli_distribution wall(0.25);
  for (auto& row : ones) {
    for (double& cell : row) cell = wall(random) ? 0 : 1;
  }
  // Start and goal are forced open; whether a way through the random walls exists depends on the
  // fixed seed, which the count > 0 check relies on.
  ones[0][0] = ones[8][8] = 1;
  auto fives = ones;
  for (auto& row : fives) {
    for (double& cell : row) cell *= 5;
  }
  BasicArray pathOnes;
  BasicArray pathFives;
  const double count = findPath(makeMap(ones), pathOnes, 0.5, 0, 0, 8, 8);
  EXPECT_GT(count, 0);
  EXPECT_EQ(findPath(makeMap(fives), pathFives, 0.5, 0, 0, 8, 8), count);
  EXPECT_EQ(pathCells(pathFives), pathCells(pathOnes));
}

TEST(FindPathTest, WeightZeroFindsACheapestPathAndWeightOneMayNot) {
  // Straight along the top row is dear; the cheap way dips through the rows below.
  const BasicArray map =
      makeMap({{1, 9, 9, 9, 9, 9, 1}, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}});
  BasicArray cheap;
  BasicArray greedy;
  // Weight 0 must find a cheapest path. Here the straight top row costs five 9 cells at 9/9 + 1 =
  // 2 each, plus the last cell at 1/9 + 1, about 11.11. The detour down, six cells right and back
  // up takes 8 steps at 1/9 + 1, about 8.89.
  ASSERT_GT(findPath(map, cheap, 0, 0, 0, 6, 0), 0);
  // Weight 1 follows the estimate and must end up on a dearer path than the cheap one.
  ASSERT_GT(findPath(map, greedy, 1, 0, 0, 6, 0), 0);
  EXPECT_DOUBLE_EQ(pathCost(map, pathCells(cheap)), cheapestCost(map, 0, 0, 6, 0));
  EXPECT_GT(pathCost(map, pathCells(greedy)), pathCost(map, pathCells(cheap)));
  // Out-of-range weights are clamped, and one that is not a number orders by cost alone.
  BasicArray clamped;
  // A weight of 3 behaves as 1 and gives the greedy path; -3 and NaN behave as 0.
  findPath(map, clamped, 3, 0, 0, 6, 0);
  EXPECT_EQ(pathCells(clamped), pathCells(greedy));
  findPath(map, clamped, -3, 0, 0, 6, 0);
  EXPECT_EQ(pathCells(clamped), pathCells(cheap));
  findPath(map, clamped, std::nan(""), 0, 0, 6, 0);
  EXPECT_EQ(pathCells(clamped), pathCells(cheap));
}

TEST(FindPathTest, RandomMapsGiveConnectedPathsWithoutDiagonals) {
  std::mt19937 random(8);
  std::uniform_int_distribution<int32_t> side(2, 24);
  // Values from -0.3 to 3.0 make about one cell in eleven a wall.
  std::uniform_real_distribution<double> value(-0.3, 3.0);
  int found = 0;
  for (int round = 0; round < 100; ++round) {
    const int32_t width = side(random);
    const int32_t height = side(random);
    std::vector<std::vector<double>> rows(height, std::vector<double>(width));
    for (auto& row : rows) {
      for (double& cell : row) cell = value(random);
    }
    const BasicArray map = makeMap(rows);
    std::uniform_int_distribution<int32_t> x(0, width - 1);
    std::uniform_int_distribution<int32_t> y(0, height - 1);
    const int32_t sx = x(random), sy = y(random), gx = x(random), gy = y(random);
    if (sx == gx && sy == gy) continue;
    BasicArray path;
    // Fractional coordinates are dropped to whole cells: the path must still begin at (sx, sy) and
    // end at (gx, gy).
    const double count = findPath(map, path, 0.5, sx + 0.9, sy + 0.2, gx + 0.5, gy);
    if (count == 0) continue;
    ++found;
    const Cells cells = pathCells(path);
    ASSERT_EQ(static_cast<double>(cells.size()), count);
    EXPECT_EQ(cells.front(), std::make_pair(sx, sy));
    EXPECT_EQ(cells.back(), std::make_pair(gx, gy));
    for (size_t i = 1; i < cells.size(); ++i) {
      // Each step moves exactly one cell along one axis, so the path is connected and has no
      // diagonal steps.
      EXPECT_EQ(std::abs(cells[i].first - cells[i - 1].first) +
                    std::abs(cells[i].second - cells[i - 1].second),
                1)
          << "round " << round << " row " << i;
      // Starts at the second cell, because the start itself may be a wall, as the next test shows.
      EXPECT_GT(elementAt(map, cells[i].first, cells[i].second), 0) << "round " << round;
    }
  }
  EXPECT_GT(found, 30);
}

TEST(FindPathTest, BlockedStartIsStillLeft) {
  const BasicArray map = makeMap({{0, 1, 1}, {0, 0, 1}});
  BasicArray path;
  // The start cell is a wall, yet the path begins on it and leaves through its open neighbour.
  EXPECT_EQ(findPath(map, path, 0.5, 0, 0, 2, 1), 4);
  EXPECT_EQ(pathCells(path), (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
}

TEST(FindPathTest, RequestsThatCannotBeSearchedLeaveThePathAlone) {
  const BasicArray grid = makeMap({{1, 1, 1}, {1, 1, 1}});
  BasicArray line;
  dimension(line, 4);
  for (int32_t i = 0; i < 4; ++i) elementAt(line, i) = 1;
  const BasicArray never;
  const BasicArray walls = makeMap({{0, 0, 0}, {0, -1, 0}});
  // Sizes that claim more cells than the storage holds.
  BasicArray lying = makeMap({{1, 1}});
  // The sizes now claim 65536 by 65536 cells over storage made for two.
  lying.size1 = lying.stride2 = 65536;
  lying.size2 = 65536;
  const double nan = std::nan("");

  struct Case {
    const char* name;
    const BasicArray* map;
    double x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"start equal to goal", &grid, 1, 1, 1.7, 1.2},
      {"start off the map", &grid, -1, 0, 2, 1},
      {"goal off the map", &grid, 0, 0, 3, 1},
      {"coordinate not a number", &grid, nan, 0, 2, 1},
      {"coordinate beyond 32 bits", &grid, 0, 0, 1e12, 1},
      {"one-dimensional map", &line, 0, 0, 2, 0},
      {"map never dimensioned", &never, 0, 0, 2, 1},
      {"no positive cell", &walls, 0, 0, 2, 1},
      {"sizes beyond the storage", &lying, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    BasicArray path = filledPath();
    EXPECT_EQ(findPath(*c.map, path, 0.5, c.x1, c.y1, c.x2, c.y2), 0) << c.name;
    expectUntouched(path, c.name);
  }
  // Puts back the sizes makeMap gave, so that lying matches its storage again before it goes out
  // of scope.
  lying.size1 = lying.stride2 = 2;
  lying.size2 = 1;
}

TEST(FindPathTest, AMapWithMoreDimensionsIsSearchedOnItsFirstLayer) {
  // Layer 0 is a 3 x 2 map with a wall in its middle column but for the bottom row; the later
  // layers are open everywhere, or walls everywhere, and must not matter.
  const double layer0[] = {1, 0, 1, 1, 1, 1};
  for (double later : {1.0, 0.0}) {
    BasicArray cube;
    dimension(cube, 3, 2, 2);
    BasicArray tesseract;
    dimension(tesseract, 3, 2, 2, 3);
    for (BasicArray* map : {&cube, &tesseract}) {
      SCOPED_TRACE(map->dimensions);
      // Counts every cell of both arrays; size4 is treated as 1 when it is not positive.
      int32_t cells = map->size1 * map->size2 * map->size3 * (map->size4 > 0 ? map->size4 : 1);
      // Storage runs x fastest, so the first six entries are layer 0: row 0 is 1, 0, 1 and row 1
      // is all open.
      for (int32_t i = 0; i < cells; ++i) map->data[i] = i < 6 ? layer0[i] : later;
      BasicArray path;
      EXPECT_EQ(findPath(*map, path, 0, 0, 0, 2, 0), 5);
      // With the middle top cell a wall, the path goes down, across the bottom row and back up: 5
      // cells.
      EXPECT_EQ(pathCells(path), (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
    }
  }
}

TEST(FindPathTest, PathMayBeTheMapItself) {
  BasicArray map = makeMap({{1, 1}, {1, 1}});
  // With path and map the same array, the result overwrites the map, so the map must be fully read
  // before anything is written. The 3 cells run from (0,0) to (1,1), and the last row holds 1 and
  // 1.
  EXPECT_EQ(findPath(map, map, 0.5, 0, 0, 1, 1), 3);
  EXPECT_EQ(map.size1, 3);
  EXPECT_EQ(elementAt(map, 2, 0), 1);
  EXPECT_EQ(elementAt(map, 2, 1), 1);
}

}  // namespace
}  // namespace kestrum
