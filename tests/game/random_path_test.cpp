// Quendalore's walk on small grids with fixed seeds: the extended-precision turn boundaries,
// the border rules, the stop rules, the counting of uncommitted cells and the coverage test.
#include <gtest/gtest.h>

#include <vector>

#include "random_path.h"

namespace quendalore {
namespace {

using kestrum::elementAt;

class RandomPathTest : public ::testing::Test {
 protected:
  void makeGrid(double width, double height) {
    gridWidth = width;
    gridHeight = height;
    kestrum::dimension(grid, width, height);
  }
  double& at(int x, int y) { return elementAt(grid, x, y); }
  std::vector<double> cells() {
    std::vector<double> all;
    for (int y = 0; y < gridHeight; ++y)
      for (int x = 0; x < gridWidth; ++x) all.push_back(at(x, y));
    return all;
  }
  // The game's two walks from a fixed seed.
  void walkBoth(uint32_t seed) {
    kestrum::seedRandom(seed);
    makeGrid(30, 30);
    at(26, 0) = kStartMarker;
    randomWalk(0.8, 0.0, 0.1, 0, 0, 0, 1000, 1000, 1000);
    firstTrail = cells();
    at(26, 29) = kStartMarker;
    randomWalk(0.8, 0.0, 0.1, 0, 0, 1, 1000, 1000, 1000);
  }
  std::vector<double> firstTrail;
};

TEST(ChooseTurnTest, ExtendedPrecisionBoundaries) {
  struct Case {
    double r, straight, reverse, left, turn;
  };
  const Case cases[] = {
      {0, 0.8, 0.0, 0.1, 0},   {79, 0.8, 0.0, 0.1, 0}, {80, 0.8, 0.0, 0.1, 0},
      {81, 0.8, 0.0, 0.1, 2},  {90, 0.8, 0.0, 0.1, 2}, {91, 0.8, 0.0, 0.1, 3},
      {100, 0.8, 0.0, 0.1, 3}, {99, 1.0, 0.0, 0.0, 0}, {100, 1.0, 0.0, 0.0, 3},
      {100, 1.5, 0.0, 0.0, 0}, {50, 0.0, 1.0, 0.0, 1}, {30, 0.2, 0.1, 0.0, 1},
      {31, 0.2, 0.1, 0.0, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseTurn(c.r, c.straight, c.reverse, c.left), c.turn)
        << "r=" << c.r << " straight=" << c.straight;
  }
  // The reason for the extended precision: plain doubles turn at r = 80.
  EXPECT_FALSE(80.0 / 100.0 < 0.8);
}

TEST_F(RandomPathTest, ClosedBorderIsNeverSteppedOnAndSecondWalkEndsOnFirstTrail) {
  for (uint32_t seed : {1u, 7u, 12345u}) {
    walkBoth(seed);
    for (int x = 0; x < 30; ++x) {
      for (int y = 0; y < 30; ++y) {
        bool border = x == 0 || y == 0 || x == 29 || y == 29;
        bool start = x == 26 && (y == 0 || y == 29);
        if (border && !start) {
          EXPECT_EQ(at(x, y), 0) << x << "," << y << " seed " << seed;
        }
        EXPECT_TRUE(at(x, y) == 0 || at(x, y) == 1) << x << "," << y;
      }
    }
    EXPECT_EQ(at(26, 0), 1);
    EXPECT_EQ(at(26, 29), 1);
    if (stepCount < 1000 && paintedCount < 1000) {
      EXPECT_EQ(firstTrail[static_cast<size_t>(currentY * 30 + currentX)], 1)
          << "seed " << seed << " stopped off the first trail";
    }
  }
}

TEST_F(RandomPathTest, SameSeedSameGrid) {
  walkBoth(99);
  std::vector<double> once = cells();
  walkBoth(99);
  EXPECT_EQ(cells(), once);
}

TEST_F(RandomPathTest, NeverTurningWalkStaysOnItsBorderStart) {
  kestrum::seedRandom(3);
  makeGrid(30, 30);
  at(26, 0) = kStartMarker;
  randomWalk(1.5, 0.0, 0.0, 0, 0, 0, 1000, 1000, 50);
  EXPECT_EQ(stepCount, 50);
  EXPECT_EQ(newCount, 1);
  EXPECT_EQ(currentX, 26);
  EXPECT_EQ(currentY, 0);
  double trail = 0;
  for (double v : cells()) trail += v;
  EXPECT_EQ(trail, 1);
}

TEST_F(RandomPathTest, StopAtBorder) {
  // A walk that starts on the border and stays there ends after its first step, whether it
  // moved along the border or its move was refused.
  makeGrid(10, 10);
  at(0, 5) = kStartMarker;
  randomWalk(0.0, 0.0, 2.0, 1, 1, 0, 1000, 1000, 1000);  // always left: to (0, 4)
  EXPECT_EQ(stepCount, 1);
  EXPECT_EQ(currentY, 4);
  makeGrid(10, 10);
  at(9, 9) = kStartMarker;
  randomWalk(2.0, 0.0, 0.0, 1, 1, 0, 1000, 1000, 1000);  // straight off the grid: refused
  EXPECT_EQ(stepCount, 1);
  EXPECT_EQ(currentX, 9);
  // Straight on from the middle: the walk ends on the first border cell it reaches.
  makeGrid(10, 10);
  at(5, 5) = kStartMarker;
  randomWalk(2.0, 0.0, 0.0, 1, 1, 0, 1000, 1000, 1000);
  EXPECT_EQ(stepCount, 4);
  EXPECT_EQ(currentX, 9);
  EXPECT_EQ(at(9, 5), 1);  // committed
}

TEST_F(RandomPathTest, CellsHoldingTwoCountAgainOnEveryVisit) {
  // Always turning back on a 3 x 1 strip from (1, 0): (0, 0), back onto the start, (0, 0)...
  makeGrid(3, 1);
  at(1, 0) = kStartMarker;
  randomWalk(0.0, 2.0, 0.0, 1, 0, 0, 1000, 3, 1000);
  EXPECT_EQ(newCount, 3);  // the start and two visits to (0, 0)
  EXPECT_EQ(paintedCount, 3);
  EXPECT_EQ(stepCount, 3);
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(2, 0), 0);
}

TEST_F(RandomPathTest, RandomStartLeavesAClosedBorder) {
  makeGrid(3, 3);
  for (uint32_t seed = 0; seed < 20; ++seed) {
    kestrum::seedRandom(seed);
    kestrum::dimension(grid, 3, 3);
    randomWalk(0.8, 0.0, 0.1, 0, 0, 0, 1000, 1000, 5);
    EXPECT_EQ(at(1, 1), 1);
    EXPECT_EQ(currentX, 1);
    EXPECT_EQ(currentY, 1);
  }
}

TEST_F(RandomPathTest, CheckCoverageAtFifteenPercent) {
  makeGrid(30, 30);
  for (int i = 0; i < 134; ++i) at(i % 30, i / 30) = 1;
  coverageReached = 1;
  checkCoverage(15);
  EXPECT_EQ(coverageReached, 1);
  at(134 % 30, 134 / 30) = 1;
  checkCoverage(15);
  EXPECT_EQ(coverageReached, 0);
}

TEST_F(RandomPathTest, CommitTrailTurnsOpenTrailIntoTrail) {
  makeGrid(4, 2);
  at(0, 0) = 2;
  at(3, 1) = 2;
  at(1, 1) = kStartMarker;
  commitTrail();
  EXPECT_EQ(cells(), (std::vector<double>{1, 0, 0, 0, 0, -1, 0, 1}));
}

}  // namespace
}  // namespace quendalore
