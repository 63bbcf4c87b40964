// Choosing the nearest table normal, asked once per vertex by every model import and every
// normal computation. A unit direction is compared only with the few entries that can win for
// it: the sphere is cut into the 6 x 16 x 16 cells of a cube map, and each cell lists every
// entry whose angle to the cell's centre is at most the nearest entry's angle plus the cell's
// diameter plus 0.01 rad. No entry left out can win or tie: it is at least 0.01 rad farther
// from the direction than the best one, far more than the table's rounding and the float
// arithmetic can make up. The candidates are scanned by the full rule, in index order, so the
// choice is the full scan's to the bit (a test compares the two on a million directions).
// Vectors that are not of unit length (a zero vector, an unnormalised short one, NaN) take the
// full scan.
// Needs: the table (normal_table.h).
#include "models/normal_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrum {

namespace {

struct NormalColumns {
  float x[kNormalCount];
  float y[kNormalCount];
  float z[kNormalCount];
};

constexpr NormalColumns makeColumns() {
  NormalColumns columns{};
  for (int32_t i = 0; i < kNormalCount; ++i) {
    columns.x[i] = kNormalTable[i].x;
    columns.y[i] = kNormalTable[i].y;
    columns.z[i] = kNormalTable[i].z;
  }
  return columns;
}

constexpr NormalColumns kColumns = makeColumns();

constexpr float kShortestSquaredLength = 1e-7f;

float distanceTo(const float n[3], int32_t i) {
  return std::fabs(n[0] * (n[0] - kColumns.x[i]) + n[1] * (n[1] - kColumns.y[i]) +
                   n[2] * (n[2] - kColumns.z[i]));
}

// The full scan: from index 0, an entry at or below the best distance wins, and an exact 0
// ends the search.
template <class Indices>
uint8_t scan(const float n[3], const Indices& indices) {
  float best = 10000.0f;
  int32_t chosen = 0;
  for (int32_t i : indices) {
    float distance = distanceTo(n, i);
    if (distance <= best) {
      best = distance;
      chosen = i;
      if (best == 0.0f) break;
    }
  }
  return static_cast<uint8_t>(chosen);
}

struct AllIndices {
  struct Iterator {
    int32_t i;
    int32_t operator*() const { return i; }
    Iterator& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return i != other.i; }
  };
  Iterator begin() const { return {0}; }
  Iterator end() const { return {kNormalCount}; }
};

constexpr int32_t kCellsPerSide = 16;
constexpr double kMargin = 0.01;  // radians

struct Direction {
  double v[3];
};

Direction normalised(double x, double y, double z) {
  double length = std::sqrt(x * x + y * y + z * z);
  return {{x / length, y / length, z / length}};
}

double angleBetween(const Direction& a, const Direction& b) {
  double cosine = a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
  return std::acos(std::clamp(cosine, -1.0, 1.0));
}

// The direction of cube-map face (axis, sign) at face coordinates s, t in [-1, 1].
Direction onFace(int axis, double sign, double s, double t) {
  double v[3];
  v[axis] = sign;
  v[(axis + 1) % 3] = s;
  v[(axis + 2) % 3] = t;
  return normalised(v[0], v[1], v[2]);
}

int32_t cellIndex(int axis, bool negative, int32_t i, int32_t j) {
  return ((axis * 2 + (negative ? 1 : 0)) * kCellsPerSide + i) * kCellsPerSide + j;
}

class CandidateCells {
 public:
  CandidateCells() {
    Direction entries[kNormalCount];
    for (int32_t e = 0; e < kNormalCount; ++e) {
      entries[e] = normalised(kNormalTable[e].x, kNormalTable[e].y, kNormalTable[e].z);
    }
    start_.push_back(0);
    for (int axis = 0; axis < 3; ++axis) {
      for (bool negative : {false, true}) {
        double sign = negative ? -1.0 : 1.0;
        for (int32_t i = 0; i < kCellsPerSide; ++i) {
          for (int32_t j = 0; j < kCellsPerSide; ++j) {
            double s0 = -1.0 + 2.0 * i / kCellsPerSide, s1 = -1.0 + 2.0 * (i + 1) / kCellsPerSide;
            double t0 = -1.0 + 2.0 * j / kCellsPerSide, t1 = -1.0 + 2.0 * (j + 1) / kCellsPerSide;
            Direction centre = onFace(axis, sign, (s0 + s1) / 2, (t0 + t1) / 2);
            double radius = 0;
            for (double s : {s0, s1}) {
              for (double t : {t0, t1}) {
                radius = std::max(radius, angleBetween(centre, onFace(axis, sign, s, t)));
              }
            }
            double nearest = 10;
            for (const Direction& entry : entries) {
              nearest = std::min(nearest, angleBetween(centre, entry));
            }
            for (int32_t e = 0; e < kNormalCount; ++e) {
              if (angleBetween(centre, entries[e]) <= nearest + 2 * radius + kMargin) {
                candidates_.push_back(static_cast<uint8_t>(e));
              }
            }
            start_.push_back(static_cast<uint32_t>(candidates_.size()));
          }
        }
      }
    }
  }

  // The candidates of the cell that holds the unit vector n.
  std::pair<const uint8_t*, const uint8_t*> of(const float n[3]) const {
    float a[3] = {std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])};
    int axis = a[0] >= a[1] && a[0] >= a[2] ? 0 : (a[1] >= a[2] ? 1 : 2);
    float major = a[axis];
    int32_t i = cellOf(n[(axis + 1) % 3] / major);
    int32_t j = cellOf(n[(axis + 2) % 3] / major);
    int32_t cell = cellIndex(axis, n[axis] < 0, i, j);
    return {candidates_.data() + start_[cell], candidates_.data() + start_[cell + 1]};
  }

 private:
  static int32_t cellOf(float coordinate) {
    int32_t cell = static_cast<int32_t>((coordinate + 1.0f) * 0.5f * kCellsPerSide);
    return std::clamp(cell, 0, kCellsPerSide - 1);
  }

  std::vector<uint8_t> candidates_;
  std::vector<uint32_t> start_;
};

const CandidateCells& candidateCells() {
  static const CandidateCells cells;
  return cells;
}

struct Span {
  const uint8_t* first;
  const uint8_t* last;
  const uint8_t* begin() const { return first; }
  const uint8_t* end() const { return last; }
};

}  // namespace

void normaliseDirection(float v[3]) {
  float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (!(squared > kShortestSquaredLength)) return;
  float length = std::sqrt(squared);
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
}

uint8_t nearestNormalIndex(const float n[3]) {
  float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (!(squared > 0.99999f && squared < 1.00001f)) return scan(n, AllIndices{});
  auto [first, last] = candidateCells().of(n);
  return scan(n, Span{first, last});
}

uint8_t nearestNormalIndexByFullScan(const float n[3]) { return scan(n, AllIndices{}); }

}  // namespace kestrum
