// Normals, tangents and binormals computed from a mesh's geometry into the packed normal
// indices, for models built in code and for the lighting effects that need them.
// Needs: the records, triangle assembly, the normal table, decoding.
#pragma once

#include "models/mesh_records.h"

namespace kestrum {

// Fills the normal indices (normals), the tangent and binormal indices (tangents) of every
// frame's packed records from its triangles, then runs build.
// - Nothing happens to a mesh without frames, or whose frame 0 has no record that is not a
//   marker. A request whose indices are already final (normalsValid, tangentsValid) is dropped;
//   the flag of each computed request becomes 1.
// - Each record belongs to a shared vertex: with smooth, all records at the same quantised
//   position share one, so their normals are smoothed together; without, every record is its
//   own. Markers take the first shared vertex's indices.
// - Each triangle (a, b, c), assembled as decoding assembles it, adds its face normal
//   (c - b) x (b - a), not normalised so that larger triangles weigh more, to its three shared
//   vertices. Its tangent and binormal come from the texture coordinates: with e1 = b - a,
//   e2 = c - a and (du1, dv1), (du2, dv2) the differences of b's and c's u, v from a's,
//   det = du1 dv2 - dv1 du2; tangent = (dv2 e1 - dv1 e2) / det and binormal =
//   (du1 e2 - du2 e1) / det when |det| > 1e-5, else those of the frame's previous triangle (0 at
//   first).
// - Each sum is normalised and the nearest table entry becomes the index.
// True when something was computed (and the mesh built).
bool computeNormals(MeshObject& mesh, bool normals, bool smooth, bool tangents);

}  // namespace kestrum
