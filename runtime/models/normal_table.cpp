// Choosing the nearest table normal. The table is kept a second time as three columns so that
// the distance to all 162 entries is computed in one vectorised pass: every model import and
// every normal computation asks once per vertex. Each lane does the same float operations in
// the same order as a one-by-one scan, so the choice is the same to the bit.
// Needs: the table (normal_table.h).
#include "models/normal_table.h"

#include <cmath>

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
  float distance[kNormalCount];
  for (int32_t i = 0; i < kNormalCount; ++i) {
    distance[i] = std::fabs(n[0] * (n[0] - kColumns.x[i]) + n[1] * (n[1] - kColumns.y[i]) +
                            n[2] * (n[2] - kColumns.z[i]));
  }
  float best = 10000.0f;
  int32_t chosen = 0;
  for (int32_t i = 0; i < kNormalCount; ++i) {
    if (distance[i] <= best) {
      best = distance[i];
      chosen = i;
      if (best == 0.0f) break;
    }
  }
  return static_cast<uint8_t>(chosen);
}

}  // namespace kestrum
