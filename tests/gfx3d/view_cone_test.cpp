// The visibility test of drawn models as a table on the pure function: the cone's width with
// the sphere's radius added to it, spheres behind the eye, and models placed by every part of
// the transform stack (a higher level, a rotation, an extra matrix, a scale) and by the camera.
#include "gfx3d/view_cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gfx3d/camera.h"
#include "gfx3d/transform_stack.h"

namespace kestrum {
namespace {

TEST(ViewCone, SqrtApproxHalvesTheFloatsBits) {
  const struct {
    float x;
    float root;
  } cases[] = {{1, 1}, {4, 2}, {16, 4}, {2, 1.5f}, {100, 10.25f}, {0.25f, -0.5f}};
  for (const auto& c : cases) EXPECT_EQ(sqrtApprox(c.x), c.root) << c.x;
  // Never below the root from 1 up, and within 6.1 % of it.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> exponent(0.0f, 30.0f);
  for (int i = 0; i < 10000; ++i) {
    float x = std::exp2(exponent(random));
    float root = std::sqrt(x);
    ASSERT_GE(sqrtApprox(x), root) << x;
    ASSERT_LE(sqrtApprox(x), root * 1.061f) << x;
  }
}

TEST(ViewCone, LargestStretchOfARotatedScale) {
  Matrix4d m = multiplyMatrices(rotationMatrix(33, 1, 2, 3), scaleMatrix(2, -3, 4));
  EXPECT_NEAR(largestStretch(m), 4.0, 1e-9);
  EXPECT_NEAR(largestStretch(identityMatrix()), 1.0, 1e-12);
  // A scale after the turn: the bound may exceed the true stretch, never fall short of it.
  Matrix4d skewed = multiplyMatrices(scaleMatrix(1, 5, 1), rotationMatrix(40, 0, 0, 1));
  EXPECT_GE(largestStretch(skewed), 5.0 - 1e-9);
}

// A model placed as a game places it: the levels' positions, rotations, scales and matrices.
struct Placement {
  float position0[3] = {0, 0, 0};
  float rotation0[4] = {0, 0, 0, 0};  // angle, axis
  float matrix0[3] = {0, 0, 0};       // an extra matrix on level 0 translating by this
  bool level1 = false;
  float position1[3] = {0, 0, 0};
  float scale1 = 1;
};

Matrix4d modelMatrix(const Placement& p) {
  TransformLevel levels[kTransformLevelCount];
  for (TransformLevel& level : levels) resetLevel(level);
  if (p.matrix0[0] != 0 || p.matrix0[1] != 0 || p.matrix0[2] != 0) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p.matrix0[0], p.matrix0[1], p.matrix0[2], 1};
    appendMatrix(levels[0], m);
  }
  for (int a = 0; a < 3; ++a) levels[0].position[a] = p.position0[a];
  if (p.rotation0[0] != 0)
    appendRotation(levels[0], p.rotation0[0], p.rotation0[1], p.rotation0[2], p.rotation0[3]);
  for (int a = 0; a < 3; ++a) {
    levels[1].position[a] = p.position1[a];
    levels[1].scale[a] = p.scale1;
  }
  return composeTransformStack(levels, p.level1 ? 1 : 0);
}

struct ConeCase {
  const char* name;
  float eye[3];
  float target[3];
  Placement placement;
  float centre[3];  // the frame's bounding sphere, in model coordinates
  float radius;
  bool visible;
};

TEST(ViewCone, BoundingSphereThroughTheWholeStack) {
  // 60 degrees: the cone's radius at distance 10 is sqrtApprox(100) * tan(65 deg) * 1.05, 23.08.
  const float tangent = cullTangentFor(60);
  const ConeCase cases[] = {
      {"ahead on the axis", {0, 0, 0}, {0, 0, -1}, {}, {0, 0, -50}, 1, true},
      {"far to the side", {0, 0, 0}, {0, 0, -1}, {}, {200, 0, -10}, 1, false},
      {"outside the cone, its sphere reaching in",
       {0, 0, 0},
       {0, 0, -1},
       {},
       {27, 0, -10},
       5,
       true},
      {"outside the cone by more than its radius",
       {0, 0, 0},
       {0, 0, -1},
       {},
       {29, 0, -10},
       5,
       false},
      {"close ahead, where the root comes out negative",
       {0, 0, 0},
       {0, 0, -1},
       {},
       {0.9f, 0, -0.5f},
       0.5f,
       true},
      {"behind, the eye outside it", {0, 0, 0}, {0, 0, -1}, {}, {0, 0, 50}, 10, false},
      {"behind, the eye inside it", {0, 0, 0}, {0, 0, -1}, {}, {0, 0, 5}, 10, true},
      {"placed by a higher level",
       {0, 0, 0},
       {0, 0, -1},
       {{1000, 0, 0}, {}, {}, true, {-1000, 0, -50}},
       {0, 0, 0},
       1,
       true},
      {"moved off screen by a higher level",
       {0, 0, 0},
       {0, 0, -1},
       {{0, 0, -50}, {}, {}, true, {1000, 0, 0}},
       {0, 0, 0},
       1,
       false},
      {"turned round into view", {0, 0, 0}, {0, 0, -1}, {{}, {180, 0, 1, 0}}, {0, 0, 50}, 1, true},
      {"turned round out of view",
       {0, 0, 0},
       {0, 0, -1},
       {{}, {180, 0, 1, 0}},
       {0, 0, -50},
       1,
       false},
      {"carried by an extra matrix",
       {0, 0, 0},
       {0, 0, -1},
       {{}, {}, {-300, 0, -80}},
       {300, 0, 0},
       1,
       true},
      {"scaled up into view",
       {0, 0, 0},
       {0, 0, -1},
       {{}, {}, {}, true, {}, 10},
       {3, 0, -1},
       1,
       true},
      {"scaled down out of view",
       {0, 0, 0},
       {0, 0, -1},
       {{}, {}, {}, true, {}, 0.1f},
       {0, 0, 500},
       1,
       false},
      {"a camera elsewhere", {100, 0, 0}, {100, 0, -1}, {}, {100, 0, -50}, 1, true},
      {"beside a camera elsewhere", {100, 0, 0}, {100, 0, -1}, {}, {-150, 0, -50}, 1, false},
      {"a camera looking back", {0, 0, 0}, {0, 0, 1}, {}, {0, 0, 50}, 1, true},
  };
  const float up[3] = {0, 1, 0};
  for (const ConeCase& c : cases) {
    Matrix4d camera = toDoubleMatrix(lookAtMatrix(c.eye, c.target, up).data());
    Matrix4d modelView = multiplyMatrices(camera, modelMatrix(c.placement));
    EXPECT_EQ(sphereInViewCone(modelView, c.centre, c.radius, tangent), c.visible) << c.name;
  }
}

TEST(ViewCone, AProjectiveMatrixHasNoSphereAndIsDrawn) {
  Matrix4d m = identityMatrix();
  m[11] = -1;  // w = -z
  m[15] = 0;
  const float behind[3] = {0, 0, 500};
  EXPECT_TRUE(sphereInViewCone(m, behind, 1, cullTangentFor(60)));
}

}  // namespace
}  // namespace kestrum
