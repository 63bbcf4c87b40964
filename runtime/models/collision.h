// Collision geometry: whether a sphere, an upright box or a ray meets the model of a slot, for
// one animation frame, with the model placed by a model matrix (the 3D engine's transform stack,
// composed on the CPU). The probe is moved into the model's own space, a bounding-sphere test
// rejects distant parts, and then every triangle of the frame's decoded list is tested.
//
// Surprising, and kept because games are tuned to it: the way into model space undoes the
// placement as a rigid motion (rotation transposed, translation taken back), so a scale in the
// placement is not undone and probe sizes (radius, half-axes) count in model units as given.
// Needs: the records, the model slots.
#pragma once

#include <array>
#include <cstdint>

#include "models/mesh_records.h"
#include "models/model_slots.h"

namespace kestrum {

using Vector3 = std::array<float, 3>;
// Column-major, as GL keeps matrices: element (row r, column c) at c * 4 + r.
using PlacementMatrix = std::array<double, 16>;

// A box as a centre and three half-axis vectors (need not be orthogonal or of equal length).
struct OrientedBox {
  Vector3 centre;
  Vector3 axes[3];
};

// The upright box of the game's box test: half-axes (width / 2, 0, 0), (0, 0, width / 2),
// (0, height / 2, 0).
OrientedBox uprightBox(const Vector3& centre, float width, float height);

// --- The triangle tests, all in one space ------------------------------------------------

// The point P of a triangle's plane lies inside it when the angles between the vectors from P to
// consecutive corners add up to at least 2 pi * 0.99. A vector of squared length at most 1e-7
// counts as zero, and a pair whose lengths multiply to at most 1e-8 adds nothing.
bool insideByAngles(const Vector3& point, const Vector3& p0, const Vector3& p1, const Vector3& p2);

// The sphere meets the triangle: its centre is nearer than radius to the triangle's plane and
// either projects inside the triangle, or some edge passes nearer than radius to the centre.
bool sphereMeetsTriangle(const Vector3& centre, float radius, const Vector3& p0, const Vector3& p1,
                         const Vector3& p2);

// The separating-axis test: the box's three axes, the triangle's normal and the nine products
// of a box axis with a triangle edge; shapes that only touch are not separated.
bool boxMeetsTriangle(const OrientedBox& box, const Vector3& p0, const Vector3& p1,
                      const Vector3& p2);

// Where the line through origin and second crosses the triangle, as s with s = 0 at origin and
// s = 1 at second; 0 when it misses, is parallel to the plane, or the triangle is degenerate.
float rayMeetsTriangle(const Vector3& origin, const Vector3& second, const Vector3& p0,
                       const Vector3& p1, const Vector3& p2);

// Of two ray results (0 = none), the one the game is given: the nearest hit ahead (s > 0), else
// the nearest behind, else 0.
float nearerRayResult(float a, float b);

// --- Against a slot: probes in world coordinates, the model placed by placement ------------
// Parts are tested in order. A frame index outside a part's frames, or a frame with fewer than
// three triangle vertices, gives no hit for that part; an empty slot never meets anything.

// True when the sphere meets a triangle of any part (a negative radius meets nothing).
bool sphereMeetsSlot(const ModelSlot& slot, int32_t frame, const PlacementMatrix& placement,
                     const Vector3& centre, float radius);
// True when the box meets a triangle of any part.
bool boxMeetsSlot(const ModelSlot& slot, int32_t frame, const PlacementMatrix& placement,
                  const OrientedBox& box);
// The ray's result over every triangle of every part (nearerRayResult).
float rayMeetsSlot(const ModelSlot& slot, int32_t frame, const PlacementMatrix& placement,
                   const Vector3& origin, const Vector3& second);

}  // namespace kestrum
