// Drawing the collision probes.
// Needs: the engine's renderer and binding, the debug drawing, GL.
#include "gfx3d/collision_probes.h"

#include <cmath>

#include "gfx3d/debug_drawing.h"
#include "gfx3d/varizevu3d.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

constexpr int32_t kMissColour = 0x00FF00;
constexpr int32_t kHitColour = 0x0000FF;
constexpr float kMissWidth = 5.0f;
constexpr float kHitWidth = 1.0f;

// The icosahedron around the origin with radius 1: its 12 corners and 20 faces (the classic
// table, checkable by every corner having length 1 and every face's edges the same length).
constexpr float kA = 0.525731f;
constexpr float kB = 0.850651f;
constexpr float kCorners[12][3] = {
    {-kA, 0, kB}, {kA, 0, kB},   {-kA, 0, -kB}, {kA, 0, -kB}, {0, kB, kA},  {0, kB, -kA},
    {0, -kB, kA}, {0, -kB, -kA}, {kB, kA, 0},   {-kB, kA, 0}, {kB, -kA, 0}, {-kB, -kA, 0},
};
constexpr int kFaces[20][3] = {
    {0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

struct Point {
  float x, y, z;
};

Point midpointOnSphere(const float* a, const float* b) {
  Point m{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
  float length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
  return {m.x / length, m.y / length, m.z / length};
}

void lineLoop(const Point& a, const Point& b, const Point& c) {
  glBegin(GL_LINE_LOOP);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glVertex3f(c.x, c.y, c.z);
  glEnd();
}

// Untextured, unlit lines of the probe's colour and width for the duration; afterwards the
// game's binding, lighting and line width, and the colour white.
class ProbeScope {
 public:
  ProbeScope(Varizevu3D& engine3D, bool hit) : kept_(*engine3D.renderer) {
    bindSlot(*engine3D.renderer, -1, -1, false);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(hit ? kHitWidth : kMissWidth);
    setPackedColour(hit ? kHitColour : kMissColour);
  }
  // The binding comes back after these, as kept_ ends.
  ~ProbeScope() {
    glPopAttrib();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;

 private:
  KeptSlotBinding kept_;
};

}  // namespace

void drawSphereProbe(Varizevu3D& engine3D, const Vector3& centre, float radius, bool hit) {
  ProbeScope scope(engine3D, hit);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(centre[0], centre[1], centre[2]);
  glScalef(radius, radius, radius);
  // Each face split in four by its edges' midpoints pushed out onto the sphere.
  for (const auto& face : kFaces) {
    const float* a = kCorners[face[0]];
    const float* b = kCorners[face[1]];
    const float* c = kCorners[face[2]];
    Point pa{a[0], a[1], a[2]}, pb{b[0], b[1], b[2]}, pc{c[0], c[1], c[2]};
    Point ab = midpointOnSphere(a, b), bc = midpointOnSphere(b, c), ca = midpointOnSphere(c, a);
    lineLoop(pa, ab, ca);
    lineLoop(pb, bc, ab);
    lineLoop(pc, ca, bc);
    lineLoop(ab, bc, ca);
  }
  glPopMatrix();
}

void drawBoxProbe(Varizevu3D& engine3D, const OrientedBox& box, bool hit) {
  ProbeScope scope(engine3D, hit);
  auto corner = [&](int signs) {
    Point p{box.centre[0], box.centre[1], box.centre[2]};
    for (int axis = 0; axis < 3; ++axis) {
      float sign = (signs >> axis) & 1 ? 1.0f : -1.0f;
      p.x += sign * box.axes[axis][0];
      p.y += sign * box.axes[axis][1];
      p.z += sign * box.axes[axis][2];
    }
    return p;
  };
  glBegin(GL_LINES);
  // An edge joins two corners that differ in one half-axis's sign.
  for (int signs = 0; signs < 8; ++signs) {
    for (int axis = 0; axis < 3; ++axis) {
      if ((signs >> axis) & 1) continue;
      Point a = corner(signs);
      Point b = corner(signs | (1 << axis));
      glVertex3f(a.x, a.y, a.z);
      glVertex3f(b.x, b.y, b.z);
    }
  }
  glEnd();
}

void drawRayProbe(Varizevu3D& engine3D, const Vector3& origin, const Vector3& second, bool hit) {
  ProbeScope scope(engine3D, hit);
  glBegin(GL_LINES);
  glVertex3f(origin[0], origin[1], origin[2]);
  glVertex3f(second[0], second[1], second[2]);
  glEnd();
}

}  // namespace kestrum
