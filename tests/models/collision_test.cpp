// Collision geometry: the sphere, box and ray tests against one triangle as tables, the
// inside test on a triangle's edges, the bounding-sphere rejections, the ray's choice among
// hits, a ray's hit point lying in its triangle, and the same answers with the model placed
// by the transform stack (moved and turned) and the probes carried along.
#include "models/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gfx3d/matrix_math.h"
#include "gfx3d/transform_stack.h"
#include "models/mesh_decoding.h"

namespace kestrum {
namespace {

const Vector3 kOrigin{0, 0, 0};
const Vector3 kAlongX{10, 0, 0};
const Vector3 kAlongY{0, 10, 0};
const PlacementMatrix kIdentity = identityMatrix();

// A part whose frame 0 is the given triangle list (exact positions, no packing), bounded.
MeshObjectX partOf(const std::vector<Vector3>& corners) {
  MeshObjectX part;
  part.frames.resize(1);
  for (const Vector3& corner : corners) {
    MeshVertex vertex;
    for (int axis = 0; axis < 3; ++axis) vertex.position[axis] = corner[axis];
    part.frames[0].triangles.push_back(vertex);
  }
  computeBounds(part);
  return part;
}

ModelSlot slotOf(std::vector<MeshObjectX> parts) {
  ModelSlot slot;
  slot.loaded = 1;
  slot.parts = std::move(parts);
  return slot;
}

// A square wall of side 40 in the plane z = depth, as two triangles.
std::vector<Vector3> wallAt(float depth) {
  return {{-20, -20, depth}, {20, -20, depth}, {20, 20, depth},
          {-20, -20, depth}, {20, 20, depth},  {-20, 20, depth}};
}

struct SphereCase {
  const char* name;
  Vector3 centre;
  float radius;
  bool hit;
};

TEST(Collision, SphereAgainstATriangle) {
  const SphereCase cases[] = {
      {"centre on the plane inside", {2, 2, 0}, 1, true},
      {"above the inside, nearer than the radius", {2, 2, 0.5f}, 1, true},
      {"above the inside, exactly the radius away", {2, 2, 1}, 1, false},
      {"below the inside", {3, 3, -0.9f}, 1, true},
      {"grazing a corner, through the edge test", {-0.5f, -0.5f, 0.5f}, 1, true},
      {"beside an edge, within the radius", {5, -0.9f, 0}, 1, true},
      {"beside an edge, beyond the radius", {5, -1.1f, 0}, 1, false},
      {"past a corner, beyond the radius", {11, -0.1f, 0}, 1, false},
      {"past a corner, within the radius", {10.5f, 0.2f, 0}, 1, true},
      {"beyond the long edge", {6, 6, 0}, 1, false},
      {"on the plane far away", {30, 30, 0}, 5, false},
  };
  for (const SphereCase& c : cases) {
    EXPECT_EQ(sphereMeetsTriangle(c.centre, c.radius, kOrigin, kAlongX, kAlongY), c.hit) << c.name;
  }
  // A degenerate triangle has no plane to stand on; its edges still count.
  const Vector3 line[3] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
  EXPECT_TRUE(sphereMeetsTriangle({5, 0.5f, 0.5f}, 1, line[0], line[1], line[2]));
  EXPECT_FALSE(sphereMeetsTriangle({5, 3, 0}, 1, line[0], line[1], line[2]));
}

TEST(Collision, APointOnAnEdgeIsInsideEvenWhenRoundingCarriesTheCosinePastOne) {
  // Points along a slanted edge see two corners in exactly opposite directions; in float the
  // cosine of that straight angle lands a hair beyond -1 for some of them.
  const Vector3 p0{0.1f, 0.3f, 0.7f};
  const Vector3 p1{7.3f, -2.9f, 1.9f};
  const Vector3 p2{-1.7f, 4.1f, 3.3f};
  int pastOne = 0;
  for (int i = 1; i < 1000; ++i) {
    float t = static_cast<float>(i) / 1000.0f;
    Vector3 point{p0[0] + (p1[0] - p0[0]) * t, p0[1] + (p1[1] - p0[1]) * t,
                  p0[2] + (p1[2] - p0[2]) * t};
    Vector3 a{p0[0] - point[0], p0[1] - point[1], p0[2] - point[2]};
    Vector3 b{p1[0] - point[0], p1[1] - point[1], p1[2] - point[2]};
    float cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) /
                   (std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) *
                    std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
    if (cosine < -1.0f) ++pastOne;
    EXPECT_TRUE(insideByAngles(point, p0, p1, p2)) << "t = " << t;
  }
  EXPECT_GT(pastOne, 0) << "the edge gives no cosine past -1: the case is not exercised";
  EXPECT_FALSE(insideByAngles({-5, -5, 0}, kOrigin, kAlongX, kAlongY));
  EXPECT_TRUE(insideByAngles({1, 1, 0}, kOrigin, kAlongX, kAlongY));
}

struct BoxCase {
  const char* name;
  Vector3 centre;
  float width;
  float height;
  bool hit;
};

TEST(Collision, UprightBoxAgainstATriangle) {
  // The triangle lies in the plane z = 0; the box's depth along z is its width.
  const BoxCase cases[] = {
      {"around the inside", {2, 2, 0}, 1, 1, true},
      {"larger than the triangle", {3, 3, 0}, 40, 40, true},
      {"in front, touching the plane", {2, 2, 0.5f}, 1, 1, true},
      {"in front, clear of the plane", {2, 2, 0.51f}, 1, 1, false},
      {"beyond the long edge: only an edge axis separates", {6, 6, 0}, 1, 1, false},
      {"across the long edge", {5.2f, 5.2f, 0}, 1, 1, true},
      {"below the triangle, touching its edge", {5, -0.5f, 0}, 1, 1, true},
      {"below the triangle, clear", {5, -0.6f, 0}, 1, 1, false},
      {"tall box standing on the corner", {0, 5, 0}, 0.2f, 10, true},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(boxMeetsTriangle(uprightBox(c.centre, c.width, c.height), kOrigin, kAlongX, kAlongY),
              c.hit)
        << c.name;
  }
}

struct RayCase {
  const char* name;
  std::vector<float> walls;  // depths of walls facing the ray
  Vector3 origin;
  Vector3 second;
  float result;
};

TEST(Collision, RayResultIsTheNearestHitAheadElseTheNearestBehind) {
  const RayCase cases[] = {
      {"a wall halfway along", {-5}, {3, -7, 0}, {3, -7, -10}, 0.5f},
      {"a wall past the second point", {-15}, {3, -7, 0}, {3, -7, -10}, 1.5f},
      {"only behind the origin", {-5}, {3, -7, 0}, {3, -7, 10}, -0.5f},
      {"parallel to the wall", {-5}, {3, -7, 0}, {13, -7, 0}, 0.0f},
      {"beside the wall", {-5}, {30, 0, 0}, {30, 0, -10}, 0.0f},
      {"two walls ahead", {-8, -5}, {3, -7, 0}, {3, -7, -10}, 0.5f},
      {"one ahead, one behind", {3, -5}, {3, -7, 0}, {3, -7, -10}, 0.5f},
      {"two behind", {6, 3}, {3, -7, 0}, {3, -7, -10}, -0.3f},
      {"slanted ray", {-5}, {0, 0, 5}, {4, 0, -5}, 1.0f},
  };
  for (const RayCase& c : cases) {
    std::vector<MeshObjectX> parts;
    for (float depth : c.walls) parts.push_back(partOf(wallAt(depth)));
    ModelSlot slot = slotOf(parts);
    EXPECT_FLOAT_EQ(rayMeetsSlot(slot, 0, kIdentity, c.origin, c.second), c.result) << c.name;
  }
  // One part holding both walls chooses the same way as two parts.
  std::vector<Vector3> both = wallAt(3);
  for (const Vector3& corner : wallAt(-5)) both.push_back(corner);
  ModelSlot slot = slotOf({partOf(both)});
  EXPECT_FLOAT_EQ(rayMeetsSlot(slot, 0, kIdentity, {3, -7, 0}, {3, -7, -10}), 0.5f);
  EXPECT_EQ(rayMeetsTriangle(kOrigin, {0, 0, -1}, {0, 0, -5}, {5, 0, -5}, {10, 0, -5}), 0.0f)
      << "a degenerate triangle";
}

TEST(Collision, ARaysHitPointLiesInItsTriangle) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  auto point = [&] { return Vector3{coordinate(random), coordinate(random), coordinate(random)}; };
  int hits = 0;
  for (int i = 0; i < 20000; ++i) {
    Vector3 p0 = point(), p1 = point(), p2 = point(), origin = point(), second = point();
    float s = rayMeetsTriangle(origin, second, p0, p1, p2);
    if (s == 0.0f) continue;
    ++hits;
    // The hit point's barycentric coordinates, solved in double.
    double x[3], e1[3], e2[3];
    for (int a = 0; a < 3; ++a) {
      x[a] = origin[a] + (static_cast<double>(second[a]) - origin[a]) * s - p0[a];
      e1[a] = static_cast<double>(p1[a]) - p0[a];
      e2[a] = static_cast<double>(p2[a]) - p0[a];
    }
    auto dot = [](const double* a, const double* b) {
      return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    double a = dot(e1, e1), b = dot(e1, e2), c = dot(e2, e2);
    double wu = dot(x, e1), wv = dot(x, e2);
    double den = a * c - b * b;
    double u = (c * wu - b * wv) / den;
    double v = (a * wv - b * wu) / den;
    double off[3];
    for (int k = 0; k < 3; ++k) off[k] = x[k] - u * e1[k] - v * e2[k];
    double scale = std::sqrt(std::max(a, c));
    double tolerance = 1e-3;
    ASSERT_GE(u, -tolerance) << "case " << i;
    ASSERT_GE(v, -tolerance) << "case " << i;
    ASSERT_LE(u + v, 1 + tolerance) << "case " << i;
    ASSERT_LE(std::sqrt(dot(off, off)), tolerance * scale) << "off the plane, case " << i;
  }
  EXPECT_GT(hits, 1000);
}

TEST(Collision, SlotTestsRejectByTheBoundingSphereFirst) {
  // The part's bounding sphere is made smaller than its triangle: a probe that touches the
  // triangle but not the sphere is turned away before any triangle is looked at.
  MeshObjectX part = partOf({kOrigin, kAlongX, kAlongY});
  const MeshFrame& frame = part.frames[0];
  Vector3 centre{frame.centre[0], frame.centre[1], frame.centre[2]};
  part.frames[0].radius = 1.0f;
  ModelSlot slot = slotOf({part});
  EXPECT_FALSE(sphereMeetsSlot(slot, 0, kIdentity, {9, 0.5f, 0}, 1)) << "outside sphere + radius";
  EXPECT_TRUE(sphereMeetsSlot(slot, 0, kIdentity, {centre[0] + 1.9f, centre[1], 0}, 1))
      << "just inside sphere + radius";
  EXPECT_FALSE(boxMeetsSlot(slot, 0, kIdentity, uprightBox({9, 0.5f, 0}, 1, 1)));
}

TEST(Collision, ABoxTouchingACornerNearTheBoundingSphereIsFound) {
  // The box holds the corner (10, 0, 0); its centre is farther from the triangle's centre than
  // the squares of radius and half-diagonal add up to, but nearer than their sum.
  ModelSlot slot = slotOf({partOf({kOrigin, kAlongX, kAlongY})});
  OrientedBox box = uprightBox({10.9f, 0, 0}, 2, 2);
  const MeshFrame& frame = slot.parts[0].frames[0];
  float dx = box.centre[0] - frame.centre[0];
  float dy = box.centre[1] - frame.centre[1];
  float distanceSquared = dx * dx + dy * dy;
  float halfDiagonalSquared = 3.0f;
  ASSERT_GT(distanceSquared, frame.radius * frame.radius + halfDiagonalSquared);
  EXPECT_TRUE(boxMeetsSlot(slot, 0, kIdentity, box));
}

TEST(Collision, ASlantedBoxReachesAsFarAsItsFarthestCorner) {
  // Half-axes not at right angles: the corner a0 - a1 lies 2 from the centre, while a0 + a1 + a2
  // is only 0.14 long, so a bounding test by that sum would turn away what the box holds.
  ModelSlot slot = slotOf({partOf({{1.8f, -0.09f, 0}, {1.81f, -0.09f, 0}, {1.8f, -0.085f, 0}})});
  OrientedBox box{kOrigin, {Vector3{1, 0, 0}, Vector3{-1, 0.1f, 0}, Vector3{0, 0, 0.1f}}};
  EXPECT_TRUE(boxMeetsSlot(slot, 0, kIdentity, box));
}

TEST(Collision, ASphereAroundTheFirstVertexMeets) {
  ModelSlot slot = slotOf({partOf({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}})});
  EXPECT_TRUE(sphereMeetsSlot(slot, 0, kIdentity, {0.3f, 0.3f, 0.3f}, 1));
  EXPECT_FALSE(sphereMeetsSlot(slot, 0, kIdentity, {0.3f, 0.3f, 0.3f}, -1)) << "negative radius";
}

TEST(Collision, FramesOutsideAPartAndThinListsNeverMeet) {
  MeshObjectX twoVertices = partOf({kOrigin, kAlongX});
  ModelSlot slot = slotOf({partOf(wallAt(0)), twoVertices});
  const struct {
    const char* name;
    int32_t frame;
    bool hit;
  } frames[] = {{"frame 0", 0, true},
                {"frame -1", -1, false},
                {"frame 1", 1, false},
                {"frame past the range", INT32_MAX, false}};
  for (const auto& f : frames) {
    EXPECT_EQ(sphereMeetsSlot(slot, f.frame, kIdentity, kOrigin, 1), f.hit) << f.name;
    EXPECT_EQ(boxMeetsSlot(slot, f.frame, kIdentity, uprightBox(kOrigin, 1, 1)), f.hit) << f.name;
    EXPECT_EQ(rayMeetsSlot(slot, f.frame, kIdentity, {3, -7, 5}, {3, -7, -5}) != 0.0f, f.hit)
        << f.name;
  }
  // A part of two vertices only: never a hit, never a read past its list.
  ModelSlot thin = slotOf({twoVertices});
  EXPECT_FALSE(sphereMeetsSlot(thin, 0, kIdentity, kOrigin, 100));
  EXPECT_FALSE(boxMeetsSlot(thin, 0, kIdentity, uprightBox(kOrigin, 100, 100)));
  EXPECT_EQ(rayMeetsSlot(thin, 0, kIdentity, {1, 1, 5}, {1, 1, -5}), 0.0f);
  EXPECT_FALSE(sphereMeetsSlot(ModelSlot{}, 0, kIdentity, kOrigin, 100)) << "an empty slot";
}

Vector3 carried(const Matrix4d& m, const Vector3& p, double w) {
  std::array<double, 4> out = transformVector(m, {p[0], p[1], p[2], w});
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

TEST(Collision, APlacedModelGivesTheSameAnswersForProbesCarriedAlong) {
  // A model of several parts (a wall and a tilted triangle); probes in the model's own space
  // are carried into the world by the placement, and every answer stays the same.
  ModelSlot slot = slotOf({partOf(wallAt(-5)), partOf({{0, 0, 0}, {6, 1, 2}, {-1, 7, 3}})});
  TransformLevel levels[kTransformLevelCount];
  for (TransformLevel& level : levels) resetLevel(level);
  levels[0].position[0] = 40;
  levels[0].position[1] = -12;
  levels[0].position[2] = 7;
  appendRotation(levels[0], 35, 0, 1, 0);
  resetLevel(levels[1]);
  levels[1].position[0] = 3;
  appendRotation(levels[1], -70, 1, 0.5f, 0.25f);
  const Matrix4d placement = composeTransformStack(levels, 1);

  std::mt19937 random(99);
  std::uniform_real_distribution<float> coordinate(-12.0f, 12.0f);
  std::uniform_real_distribution<float> size(0.2f, 4.0f);
  auto point = [&] { return Vector3{coordinate(random), coordinate(random), coordinate(random)}; };
  int sphereHits = 0, boxHits = 0, rayHits = 0;
  for (int i = 0; i < 3000; ++i) {
    Vector3 centre = point();
    float radius = size(random);
    bool sphere = sphereMeetsSlot(slot, 0, kIdentity, centre, radius);
    EXPECT_EQ(sphereMeetsSlot(slot, 0, placement, carried(placement, centre, 1), radius), sphere)
        << "sphere " << i;
    sphereHits += sphere;

    OrientedBox box = uprightBox(centre, size(random), size(random));
    OrientedBox placed{carried(placement, box.centre, 1),
                       {carried(placement, box.axes[0], 0), carried(placement, box.axes[1], 0),
                        carried(placement, box.axes[2], 0)}};
    bool meets = boxMeetsSlot(slot, 0, kIdentity, box);
    EXPECT_EQ(boxMeetsSlot(slot, 0, placement, placed), meets) << "box " << i;
    boxHits += meets;

    Vector3 origin = point(), second = point();
    float s = rayMeetsSlot(slot, 0, kIdentity, origin, second);
    float placedS = rayMeetsSlot(slot, 0, placement, carried(placement, origin, 1),
                                 carried(placement, second, 1));
    EXPECT_NEAR(placedS, s, 1e-3f * std::max(1.0f, std::fabs(s))) << "ray " << i;
    rayHits += s != 0.0f;
  }
  EXPECT_GT(sphereHits, 100);
  EXPECT_GT(boxHits, 100);
  EXPECT_GT(rayHits, 100);
}

TEST(Collision, ScaleInThePlacementIsNotUndone) {
  // The wall is drawn twice its size. A probe 3 world units in front of it stands 1.5 model
  // units away, but the rigid way back carries it by the scale instead: 6 model units, with
  // the radius as given.
  ModelSlot slot = slotOf({partOf(wallAt(0))});
  PlacementMatrix doubled = scaleMatrix(2, 2, 2);
  EXPECT_FALSE(sphereMeetsSlot(slot, 0, doubled, {1, -3, 3}, 2));
  EXPECT_TRUE(sphereMeetsSlot(slot, 0, doubled, {1, -3, 3}, 6.5f));
}

}  // namespace
}  // namespace kestrum
