// The normal table against its construction, and the nearest-entry choice.
#include "models/normal_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace kestrum {
namespace {

using Point = std::array<double, 3>;

// Plain Euclidean distance, used both to test for edge length 2 between corners and to match
// points within a tolerance.
double distance(const Point& a, const Point& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The points of the icosahedron (vertices (+-1, 0, +-phi) and their cyclic shifts) with every
// face cut into 16 triangles, on the unit sphere.
std::vector<Point> geodesicPoints() {
  // With phi the golden ratio, the sign loops give the icosahedron's 12 corners, 4 sign pairs
  // times 3 cyclic shifts, and neighbouring corners lie exactly 2 apart.
  const double phi = (1 + std::sqrt(5.0)) / 2;
  std::vector<Point> corners;
  for (double s1 : {1.0, -1.0}) {
    for (double s2 : {1.0, -1.0}) {
      corners.push_back({s1, 0, s2 * phi});
      corners.push_back({0, s1 * phi, s2});
      corners.push_back({s1 * phi, s2, 0});
    }
  }
  std::vector<Point> points;
  // Taking a < b < c visits each unordered triple once, so each face is found once.
  for (size_t a = 0; a < 12; ++a) {
    for (size_t b = a + 1; b < 12; ++b) {
      for (size_t c = b + 1; c < 12; ++c) {
        // Three corners form a face only when all three pairwise distances equal the edge length
        // 2.
        bool face = std::abs(distance(corners[a], corners[b]) - 2) < 1e-9 &&
                    std::abs(distance(corners[b], corners[c]) - 2) < 1e-9 &&
                    std::abs(distance(corners[a], corners[c]) - 2) < 1e-9;
        if (!face) continue;
        // The weights i, j, k always sum to 4, giving 15 points per face; for example i = 4 gives
        // corner a itself and i = j = 2 gives the midpoint of edge ab.
        for (int i = 0; i <= 4; ++i) {
          for (int j = 0; i + j <= 4; ++j) {
            int k = 4 - i - j;
            Point p;
            for (int t = 0; t < 3; ++t) {
              p[t] = (i * corners[a][t] + j * corners[b][t] + k * corners[c][t]) / 4;
            }
            // Dividing by the length moves the point out onto the unit sphere.
            double length = distance(p, {0, 0, 0});
            for (double& value : p) value /= length;
            // Points on shared edges and corners come from several faces and are kept only once,
            // so 20 faces times 15 points shrink to 162.
            bool known = false;
            for (const Point& q : points) known = known || distance(p, q) < 1e-9;
            if (!known) points.push_back(p);
          }
        }
      }
    }
  }
  return points;
}

Point entry(int32_t i) { return {kNormalTable[i].x, kNormalTable[i].y, kNormalTable[i].z}; }

TEST(NormalTable, IsTheFrequencyFourGeodesicSphere) {
  std::vector<Point> points = geodesicPoints();
  ASSERT_EQ(points.size(), 162u);
  std::vector<int> matches(points.size(), 0);
  // Every entry must be unit length and match a sphere point; each point matched exactly once also
  // forces the entry count to equal the 162 points.
  for (int32_t i = 0; i < kNormalCount; ++i) {
    EXPECT_NEAR(distance(entry(i), {0, 0, 0}), 1.0, 1e-6) << "entry " << i;
    int found = -1;
    for (size_t p = 0; p < points.size(); ++p) {
      if (distance(entry(i), points[p]) < 1e-6) found = static_cast<int>(p);
    }
    ASSERT_GE(found, 0) << "entry " << i << " is not a point of the sphere";
    ++matches[static_cast<size_t>(found)];
  }
  for (int count : matches) EXPECT_EQ(count, 1);  // no point twice, none missing
  // Entry 0's exact float values pin the table's order, not just its set of points.
  EXPECT_EQ(kNormalTable[0].x, -0.525731f);
  EXPECT_EQ(kNormalTable[0].y, 0.0f);
  EXPECT_EQ(kNormalTable[0].z, 0.850651f);
}

TEST(NormalTable, NearestEntryIsTheClosestDirection) {
  for (int32_t i = 0; i < kNormalCount; ++i) {
    // Each entry, normalised again, must choose its own index.
    float n[3] = {kNormalTable[i].x, kNormalTable[i].y, kNormalTable[i].z};
    normaliseDirection(n);
    EXPECT_EQ(nearestNormalIndex(n), i);
  }
  // A fixed seed makes the directions repeat from run to run, and Gaussian components give
  // directions with no preferred orientation.
  std::mt19937 random(7);
  std::normal_distribution<float> gauss;
  for (int trial = 0; trial < 2000; ++trial) {
    float n[3] = {gauss(random), gauss(random), gauss(random)};
    normaliseDirection(n);
    // The largest dot product marks the closest direction; -2 is below any dot product of two unit
    // vectors.
    float best = -2;
    for (int32_t i = 0; i < kNormalCount; ++i) {
      best = std::max(
          best, n[0] * kNormalTable[i].x + n[1] * kNormalTable[i].y + n[2] * kNormalTable[i].z);
    }
    const NormalEntry& chosen = kNormalTable[nearestNormalIndex(n)];
    // The 2e-6 allows a different entry only where it ties the best within float rounding.
    EXPECT_GE(n[0] * chosen.x + n[1] * chosen.y + n[2] * chosen.z, best - 2e-6f);
  }
}

TEST(NormalTable, CandidateCellsChooseAsTheFullScanDoes) {
  std::vector<std::array<float, 3>> directions;
  std::mt19937 random(11);
  std::normal_distribution<float> gauss;
  for (int trial = 0; trial < 1000000; ++trial) {
    directions.push_back({gauss(random), gauss(random), gauss(random)});
  }
  // Directions on cell and face boundaries, and halfway between every two entries.
  for (int a = -16; a <= 16; ++a) {
    for (int b = -16; b <= 16; ++b) {
      directions.push_back({1, a / 16.0f, b / 16.0f});
      directions.push_back({a / 16.0f, -1, b / 16.0f});
      directions.push_back({a / 16.0f, b / 16.0f, 1});
    }
  }
  // The sum of two entries points halfway between them, which is where two entries tie most
  // closely; i equal to j gives the entry itself.
  for (int32_t i = 0; i < kNormalCount; ++i) {
    for (int32_t j = 0; j < kNormalCount; ++j) {
      directions.push_back({kNormalTable[i].x + kNormalTable[j].x,
                            kNormalTable[i].y + kNormalTable[j].y,
                            kNormalTable[i].z + kNormalTable[j].z});
    }
  }
  int32_t differences = 0;
  for (auto& d : directions) {
    normaliseDirection(d.data());
    // Mismatches are counted so one expectation reports the total over all directions.
    if (nearestNormalIndex(d.data()) != nearestNormalIndexByFullScan(d.data())) ++differences;
  }
  EXPECT_EQ(differences, 0);
}

TEST(NormalTable, ShortVectorsStayAndZeroChoosesTheFirstEntry) {
  float zero[3] = {0, 0, 0};
  normaliseDirection(zero);
  EXPECT_EQ(nearestNormalIndex(zero), 0);
  float tiny[3] = {1e-4f, 0, 0};  // squared length 1e-8: left as it is
  normaliseDirection(tiny);
  EXPECT_EQ(tiny[0], 1e-4f);
  // Length 3 is scaled down to exactly 1.
  float up[3] = {0, 3, 0};
  normaliseDirection(up);
  EXPECT_EQ(up[1], 1.0f);
  EXPECT_EQ(nearestNormalIndex(up), 32);  // (0, 1, 0)
}

}  // namespace
}  // namespace kestrum
