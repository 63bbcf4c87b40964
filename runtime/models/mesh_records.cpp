// Emptying a mesh.
// Needs: mesh_records.h.
#include "models/mesh_records.h"

namespace kestrum {

namespace {

template <class T>
void empty(std::vector<T>& list, bool release) {
  if (release) {
    std::vector<T>().swap(list);
  } else {
    list.clear();
  }
}

}  // namespace

void clearMesh(MeshObject& mesh, bool release) {
  empty(mesh.texU, release);
  empty(mesh.texV, release);
  empty(mesh.colours, release);
  empty(mesh.vertices, release);
  for (MeshFrame& frame : mesh.frames) {
    empty(frame.input, release);
    empty(frame.triangles, release);
    empty(frame.packed, release);
  }
  empty(mesh.frames, release);
  mesh.normalsValid = 0;
  mesh.tangentsValid = 0;
}

}  // namespace kestrum
