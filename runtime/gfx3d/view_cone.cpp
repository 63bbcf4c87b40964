// The visibility test of drawn models.
// Needs: matrix_math.h.
#include "gfx3d/view_cone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrum {

namespace {

constexpr double kTinySquare = 1e-7;  // squared lengths at most this count as 0
constexpr float kConeMargin = 1.05f;

}  // namespace

float sqrtApprox(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = ((bits - 0x3F800000u) >> 1) + 0x3F800000u;
  float result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

double largestStretch(const Matrix4d& m) {
  // Columns of the 3 x 3 part: m[0..2], m[4..6], m[8..10].
  double largestRow = 0.0;
  for (int i = 0; i < 3; ++i) {
    double row = 0.0;
    for (int j = 0; j < 3; ++j) {
      double product =
          m[i * 4] * m[j * 4] + m[i * 4 + 1] * m[j * 4 + 1] + m[i * 4 + 2] * m[j * 4 + 2];
      row += std::fabs(product);
    }
    largestRow = std::max(largestRow, row);
  }
  return std::sqrt(largestRow);
}

bool sphereInViewCone(const Matrix4d& modelView, const float (&centre)[3], float radius,
                      float cullTangent) {
  if (modelView[3] != 0.0 || modelView[7] != 0.0 || modelView[11] != 0.0 || modelView[15] != 1.0) {
    return true;
  }
  std::array<double, 4> v = transformVector(modelView, {centre[0], centre[1], centre[2], 1.0});
  double r = static_cast<double>(radius) * largestStretch(modelView);
  // Anything not finite is left for GL to clip.
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || !std::isfinite(r))
    return true;
  double ahead = -v[2];
  if (ahead < 0.0) {
    double squaredDistance = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    double distance = squaredDistance > kTinySquare ? std::sqrt(squaredDistance) : 0.0;
    return r >= distance;
  }
  double offAxis = v[0] * v[0] + v[1] * v[1];
  if (offAxis <= kTinySquare) return true;
  // Below 1 the approximation comes out negative; only its size counts.
  double coneRadius = std::fabs(static_cast<double>(sqrtApprox(static_cast<float>(ahead * ahead)) *
                                                    cullTangent * kConeMargin));
  double reach = coneRadius + r;
  return offAxis < reach * reach;
}

}  // namespace kestrum
