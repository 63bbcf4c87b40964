// Decoding packed frames, the parts' build, and bounding spheres.
// Needs: triangle assembly, the normal table, the GL door (a rebuilt part's buffers are stale).
#include "models/mesh_decoding.h"

#include <cmath>

#include "models/model_graphics.h"
#include "models/normal_table.h"
#include "models/primitive_assembly.h"

namespace kestrum {

namespace {}  // namespace

// k must lie within frame.packed. For example, q = 200, offset 128 and scale 0.5 give (200 - 128)
// * 0.5 = 36.
MeshVertex decodeRecord(const MeshObject& mesh, const MeshFrame& frame, int32_t k) {
  const PackedVertex& record = frame.packed[k];
  MeshVertex vertex;
  const uint8_t q[3] = {record.x, record.y, record.z};
  for (int axis = 0; axis < 3; ++axis) {
    vertex.position[axis] = (static_cast<float>(q[axis]) - frame.offset[axis]) * frame.scale[axis];
  }
  copyNormalEntry(vertex.normal, record.normalIndex);
  copyNormalEntry(vertex.tangent, record.tangentIndex);
  copyNormalEntry(vertex.binormal, record.binormalIndex);
  // The colour entry is looked up in the mesh's table, and setVertexColour fills red, green and
  // blue from it.
  uint32_t entry = colourEntryOf(record, mesh.colours);
  vertex.colourIndex = record.colourIndex;
  setVertexColour(vertex, entry);
  size_t at = static_cast<size_t>(k);
  // Texture coordinates are per record number and shared by all frames; they apply only when both
  // lists reach k.
  if (at < mesh.texU.size() && at < mesh.texV.size()) {
    vertex.u = mesh.texU[at];
    vertex.v = -mesh.texV[at];
  }
  return vertex;
}

void decodeFrames(MeshObject& mesh) {
  for (MeshFrame& frame : mesh.frames) {
    frame.triangles.clear();
    // Reserving three vertices per counted triangle keeps the pushes below from reallocating.
    frame.triangles.reserve(static_cast<size_t>(countTriangles(frame, mesh.colours)) * 3);
    assembleTriangles(frame, mesh.colours, [&](int32_t a, int32_t b, int32_t c) {
      frame.triangles.push_back(decodeRecord(mesh, frame, a));
      frame.triangles.push_back(decodeRecord(mesh, frame, b));
      frame.triangles.push_back(decodeRecord(mesh, frame, c));
    });
  }
  if (mesh.frames.empty()) {
    mesh.vertices.clear();
  } else {
    // The working vertices are a copy, so later changes to them leave frame 0's list as decoded.
    mesh.vertices = mesh.frames[0].triangles;
  }
}

// The first entry that is neither colourless nor white decides the result; an empty table gives 0.
int32_t findVertexColours(const std::vector<uint32_t>& colours) {
  for (uint32_t entry : colours) {
    if (!isColourless(entry) && entry != kWhite) return 1;
  }
  return 0;
}

void MeshObjectX::build() {
  // Buffers are released before decoding, since the old ones no longer match the new triangle
  // lists.
  releasePartBuffers(*this);
  decodeFrames(*this);
  hasVertexColours = findVertexColours(colours);
}

void computeBounds(MeshObject& mesh) {
  for (MeshFrame& frame : mesh.frames) {
    // Reset before the empty check, so a frame without triangles ends with zeros.
    frame.radius = 0;
    frame.centre[0] = frame.centre[1] = frame.centre[2] = 0;
    if (frame.triangles.empty()) continue;
    // Sums in double: a frame of a million corners would lose the small ones in a float sum.
    double sum[3] = {0, 0, 0};
    for (const MeshVertex& vertex : frame.triangles) {
      for (int axis = 0; axis < 3; ++axis) sum[axis] += vertex.position[axis];
    }
    double count = static_cast<double>(frame.triangles.size());
    // Shared corners count once per triangle. For example, x values 0, 0 and 3 give a centre of 1.
    for (int axis = 0; axis < 3; ++axis) frame.centre[axis] = static_cast<float>(sum[axis] / count);
    float largest = 0;
    for (const MeshVertex& vertex : frame.triangles) {
      float d[3];
      for (int axis = 0; axis < 3; ++axis) d[axis] = vertex.position[axis] - frame.centre[axis];
      float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (squared > largest) largest = squared;
    }
    // The square root is taken only above the threshold: a largest value of 4 gives a radius of 2.
    frame.radius = largest > 1e-7f ? std::sqrt(largest) : 0.0f;
  }
}

}  // namespace kestrum
