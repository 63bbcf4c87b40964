// The fast planner against the plain one (support/reference_planner.h): the same path, the same
// number of steps and the same cells taken off the open list in the same order, on random maps
// and on maps made of ties. Plus the request checks and the cost grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "path/astar_planner.h"
#include "support/reference_planner.h"

namespace kestrum {
namespace {

using testing::ReferenceResult;
using testing::referenceSearch;

ReferenceResult fastSearch(const SearchRequest& request, uint32_t firstSequence = 0) {
  ReferenceResult result;
  AStarPlanner planner;
  planner.expansionLog = &result.expansions;
  if (!setupSearch(planner, request)) return result;
  result.accepted = true;
  planner.startSearch();
  if (firstSequence != 0) {
    // Pretend the search has used up almost every insertion number.
    planner.open.front().key = (planner.open.front().key & ~uint64_t{0xFFFFFFFF}) | firstSequence;
    planner.cellStates[planner.open.front().cell] = firstSequence;
    planner.nextSequence = firstSequence + 1;
  }
  EXPECT_TRUE(planner.runSearch());
  EXPECT_TRUE(planner.finished);
  if (planner.path != nullptr) {
    result.found = true;
    for (const Node* node = planner.path; node != nullptr; node = node->parent) {
      result.path.insert(result.path.begin(), {node->x, node->y});
    }
  }
  return result;
}

enum class CostKind { kVaried, kFewLevels, kAllEqual };

struct RandomMap {
  int32_t width;
  int32_t height;
  std::vector<double> cells;
};

RandomMap makeMap(std::mt19937& random, CostKind kind, double wallShare) {
  std::uniform_int_distribution<int32_t> side(2, 64);
  RandomMap map{side(random), side(random), {}};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int32_t> level(1, 3);
  for (int32_t i = 0; i < map.width * map.height; ++i) {
    double value = 7.0;
    if (kind == CostKind::kVaried) value = 1.0 + 99.0 * unit(random);
    if (kind == CostKind::kFewLevels) value = level(random);
    map.cells.push_back(unit(random) < wallShare ? 0.0 : value);
  }
  return map;
}

SearchRequest requestFor(const RandomMap& map, std::mt19937& random, float weight) {
  std::uniform_int_distribution<int32_t> x(0, map.width - 1);
  std::uniform_int_distribution<int32_t> y(0, map.height - 1);
  SearchRequest request;
  request.width = map.width;
  request.height = map.height;
  request.cells = map.cells.data();
  request.weight = weight;
  request.allowDiagonal = 0;
  request.diagonalCost = 1;
  do {
    request.startX = x(random);
    request.startY = y(random);
    request.goalX = x(random);
    request.goalY = y(random);
  } while (request.startX == request.goalX && request.startY == request.goalY);
  return request;
}

void expectSameSearch(const SearchRequest& request, const std::string& label,
                      uint32_t firstSequence = 0) {
  const ReferenceResult expected = referenceSearch(request);
  const ReferenceResult actual = fastSearch(request, firstSequence);
  ASSERT_EQ(actual.accepted, expected.accepted) << label;
  EXPECT_EQ(actual.found, expected.found) << label;
  EXPECT_EQ(actual.path, expected.path) << label;
  EXPECT_EQ(actual.expansions, expected.expansions) << label;
}

TEST(AStarPlannerTest, MatchesThePlainPlannerOnRandomMaps) {
  std::mt19937 random(20261212);
  const CostKind kinds[] = {CostKind::kVaried, CostKind::kFewLevels, CostKind::kAllEqual};
  const float weights[] = {0.0f, 0.5f, 1.0f, 0.3f};
  int found = 0;
  for (int round = 0; round < 360; ++round) {
    const CostKind kind = kinds[round % 3];
    const float weight = weights[(round / 3) % 4];
    const RandomMap map = makeMap(random, kind, (round % 5) * 0.08);
    const SearchRequest request = requestFor(map, random, weight);
    expectSameSearch(request, "round " + std::to_string(round));
    found += referenceSearch(request).found ? 1 : 0;
    if (::testing::Test::HasFailure()) return;
  }
  // The maps must exercise both outcomes, mostly paths.
  EXPECT_GT(found, 250);
  EXPECT_LT(found, 360);
}

TEST(AStarPlannerTest, MatchesThePlainPlannerWithDiagonalSteps) {
  std::mt19937 random(77);
  for (int round = 0; round < 80; ++round) {
    const RandomMap map =
        makeMap(random, round % 2 == 0 ? CostKind::kVaried : CostKind::kAllEqual, 0.2);
    SearchRequest request = requestFor(map, random, (round % 3) * 0.5f);
    request.allowDiagonal = 1;
    request.diagonalCost = static_cast<uint8_t>(round / 2 % 2);
    expectSameSearch(request, "round " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;
  }
}

// A pool or open list smaller than the map: nodes that find no room are lost, exactly as the
// plain planner loses them, and the search still ends.
TEST(AStarPlannerTest, MatchesThePlainPlannerWithSmallPoolOrOpenList) {
  std::mt19937 random(5);
  for (int round = 0; round < 60; ++round) {
    const RandomMap map = makeMap(random, CostKind::kFewLevels, 0.1);
    SearchRequest request = requestFor(map, random, (round % 3) * 0.5f);
    const int32_t cells = map.width * map.height;
    if (round % 2 == 0) {
      request.poolSize = 1 + round % 7 * cells / 8;
    } else {
      request.openCapacity = 1 + round % 5;
    }
    expectSameSearch(request, "round " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;
  }
}

// A larger map, greedy and balanced: greedy ordering reopens closed nodes. Then the same search
// with insertion numbers about to run out, so they are handed out afresh halfway through.
// Neither may change a single tie.
TEST(AStarPlannerTest, KeepsTheOrderOnALargeMapAndThroughRenumbering) {
  std::mt19937 random(3);
  RandomMap map{160, 160, {}};
  std::uniform_int_distribution<int32_t> level(1, 4);
  for (int32_t i = 0; i < map.width * map.height; ++i) map.cells.push_back(level(random));
  SearchRequest request;
  request.width = map.width;
  request.height = map.height;
  request.cells = map.cells.data();
  request.startX = 3;
  request.startY = 150;
  request.goalX = 155;
  request.goalY = 4;
  for (float weight : {1.0f, 0.5f}) {
    request.weight = weight;
    expectSameSearch(request, "weight " + std::to_string(weight));
    expectSameSearch(request, "renumbered, weight " + std::to_string(weight),
                     std::numeric_limits<uint32_t>::max() - 40);
  }
}

// The open heap on its own, driven at random against the ordering rule written out: lowest
// priority first, and among equals the earliest insertion, a replaced node counting as new.
// Compaction and renumbering at random points must not change what comes off.
class OpenListProbe : public AStarPlanner {
 public:
  using Planner::compactOpen;
  using Planner::popOpen;

  void put(int32_t cell, float f) {
    Node* node = &pool.nodes[cell];
    node->f = f;
    if (cellStates[cell] >= kFirstSequence) --openCount;  // replaced: the old entry goes stale
    insertOpen(node, cell);
  }
};

TEST(AStarPlannerTest, OpenHeapPopsByPriorityThenInsertion) {
  const std::vector<double> cells(64, 1.0);
  SearchRequest request;
  request.width = 8;
  request.height = 8;
  request.cells = cells.data();
  request.goalX = 7;
  OpenListProbe probe;
  ASSERT_TRUE(setupSearch(probe, request));

  struct Waiting {
    float f;
    int64_t order;
  };
  std::vector<std::optional<Waiting>> model(64);
  int64_t inserted = 0;
  std::mt19937 random(9);
  std::uniform_int_distribution<int32_t> cell(0, 63);
  std::uniform_int_distribution<int32_t> action(0, 99);
  for (int step = 0; step < 20000; ++step) {
    const int32_t a = action(random);
    if (a < 55) {
      const int32_t c = cell(random);
      const float f = static_cast<float>(action(random) % 4);
      probe.put(c, f);
      model[c] = Waiting{f, inserted++};
    } else if (a < 98) {
      int32_t expected = -1;
      for (int32_t c = 0; c < 64; ++c) {
        if (!model[c]) continue;
        if (expected < 0 || model[c]->f < model[expected]->f ||
            (model[c]->f == model[expected]->f && model[c]->order < model[expected]->order)) {
          expected = c;
        }
      }
      const int32_t popped = probe.popOpen();
      ASSERT_EQ(popped, expected) << "step " << step;
      if (popped >= 0) {
        model[popped].reset();
        probe.cellStates[popped] = Planner::kNoNode;  // free to come back
      }
    } else {
      probe.compactOpen(a == 99);
      EXPECT_LE(probe.open.size(), static_cast<size_t>(probe.openCount)) << "step " << step;
    }
  }
}

TEST(AStarPlannerTest, EqualPrioritiesPopInInsertionOrder) {
  // Weight 0 on equal costs: the four neighbours of the start all get the same priority and
  // must come off in the order they were found: up, right, left, down.
  const std::vector<double> cells(25, 1.0);
  SearchRequest request;
  request.width = 5;
  request.height = 5;
  request.cells = cells.data();
  request.startX = 2;
  request.startY = 2;
  request.goalX = 4;
  request.goalY = 4;
  request.weight = 0.0f;
  const ReferenceResult result = fastSearch(request);
  ASSERT_GE(result.expansions.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(result.expansions.begin(), result.expansions.begin() + 5),
            (std::vector<int32_t>{12, 7, 13, 11, 17}));
}

TEST(AStarPlannerTest, SetupRejectsWhatCannotBeSearched) {
  const std::vector<double> ones(12, 1.0);
  const std::vector<double> nothingPositive{0.0, -1.0, std::nan(""), 0.0, -0.5, 0.0,
                                            0.0, 0.0,  0.0,          0.0, 0.0,  1e-60};
  struct Case {
    const char* name;
    int32_t startX, startY, goalX, goalY;
    int32_t width, height;
    const std::vector<double>* cells;
    int32_t poolSize;
  };
  const Case cases[] = {
      {"start left of the map", -1, 0, 2, 2, 4, 3, &ones, 0},
      {"start below the map", 0, 3, 2, 2, 4, 3, &ones, 0},
      {"goal right of the map", 0, 0, 4, 2, 4, 3, &ones, 0},
      {"goal above the map", 0, 0, 2, -1, 4, 3, &ones, 0},
      {"start is the goal", 1, 1, 1, 1, 4, 3, &ones, 0},
      {"no positive cell", 0, 0, 3, 2, 4, 3, &nothingPositive, 0},
      {"no map", 0, 0, 3, 2, 0, 0, &ones, 0},
      {"width times height beyond 32 bits", 0, 0, 3, 2, 65536, 65536, &ones, 0},
      {"negative pool", 0, 0, 3, 2, 4, 3, &ones, -1},
  };
  for (const Case& c : cases) {
    SearchRequest request;
    request.startX = c.startX;
    request.startY = c.startY;
    request.goalX = c.goalX;
    request.goalY = c.goalY;
    request.width = c.width;
    request.height = c.height;
    request.cells = c.cells->data();
    request.poolSize = c.poolSize;
    AStarPlanner planner;
    EXPECT_FALSE(setupSearch(planner, request)) << c.name;
    EXPECT_EQ(planner.costs, nullptr) << c.name;
    planner.startSearch();
    EXPECT_TRUE(planner.runSearch()) << c.name;
    EXPECT_EQ(planner.path, nullptr) << c.name;
  }

  // A map rejected after an earlier one was set up leaves a planner that finds nothing.
  SearchRequest good;
  good.width = 4;
  good.height = 3;
  good.cells = ones.data();
  good.goalX = 3;
  AStarPlanner planner;
  ASSERT_TRUE(setupSearch(planner, good));
  SearchRequest bad = good;
  bad.cells = nothingPositive.data();
  EXPECT_FALSE(setupSearch(planner, bad));
  planner.startSearch();
  EXPECT_TRUE(planner.runSearch());
  EXPECT_EQ(planner.path, nullptr);
}

TEST(AStarPlannerTest, CostsBecomeRelativeAndOddCellsWalls) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> cells{2.0, 4.0, 0.0, -3.0, std::nan(""), inf, -inf, 1e300, 1e-60, 1.0};
  SearchRequest request;
  request.width = 10;
  request.height = 1;
  request.cells = cells.data();
  request.goalX = 9;
  request.weight = 7.0f;
  AStarPlanner planner;
  ASSERT_TRUE(setupSearch(planner, request));
  const float expected[] = {1.5f, 2.0f, -1, -1, -1, -1, -1, -1, -1, 1.25f};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(planner.costs[i], expected[i]) << "cell " << i;
  EXPECT_EQ(planner.request.weight, 1.0f);

  for (float weight : {-2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    request.weight = weight;
    ASSERT_TRUE(setupSearch(planner, request));
    EXPECT_EQ(planner.request.weight, 0.0f) << weight;
  }
}

TEST(AStarPlannerTest, ResetAndRestartSearchAgain) {
  std::mt19937 random(11);
  const RandomMap map = makeMap(random, CostKind::kVaried, 0.1);
  const SearchRequest request = requestFor(map, random, 0.5f);
  const ReferenceResult expected = referenceSearch(request);

  AStarPlanner planner;
  ASSERT_TRUE(setupSearch(planner, request));
  for (int run = 0; run < 2; ++run) {
    std::vector<int32_t> expansions;
    planner.expansionLog = &expansions;
    planner.startSearch();
    EXPECT_FALSE(planner.finished);
    EXPECT_TRUE(planner.runSearch());
    EXPECT_EQ(planner.runCount, 1);
    EXPECT_EQ(planner.path != nullptr, expected.found);
    EXPECT_EQ(expansions, expected.expansions) << "run " << run;
    if (run == 0) planner.resetSearch();  // the second start must clean up by itself
  }
  planner.resetSearch();
  EXPECT_TRUE(planner.finished);
  EXPECT_EQ(planner.path, nullptr);
  EXPECT_EQ(planner.pool.nextFree, 0);
  EXPECT_EQ(planner.openCount, 0);
}

}  // namespace
}  // namespace kestrum
