// Emptying a mesh.
// Needs: mesh_records.h.
#include "models/mesh_records.h"

namespace kestrum {

// Each frame's lists are emptied before the frame list itself. Both flags become 0, so a later
// computeNormals computes the indices again.
void clearMesh(MeshObject& mesh, bool release) {
  emptyList(mesh.texU, release);
  emptyList(mesh.texV, release);
  emptyList(mesh.colours, release);
  emptyList(mesh.vertices, release);
  for (MeshFrame& frame : mesh.frames) {
    emptyList(frame.input, release);
    emptyList(frame.triangles, release);
    emptyList(frame.packed, release);
  }
  emptyList(mesh.frames, release);
  mesh.normalsValid = 0;
  mesh.tangentsValid = 0;
}

}  // namespace kestrum
