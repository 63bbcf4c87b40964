// Packing an imported model: each frame's vertices are laid out face by face in one reused
// list and packed, so a long animation never holds more than one frame unpacked.
// Needs: packing, the error log.
#include "models/imported_model.h"

#include <algorithm>
#include <cstdint>

#include "models/mesh_packing.h"
#include "platform/error_log.h"

namespace kestrum {

// The smallest frame decides which vertex indices are valid, so an index below it exists in every
// frame. Without frames it stays SIZE_MAX and the vertex check is skipped. Texture indices are
// checked against the shorter of texU and texV.
bool hasValidIndices(const ImportedModel& model) {
  size_t fewestVertices = SIZE_MAX;
  for (const auto& frame : model.frames) fewestVertices = std::min(fewestVertices, frame.size());
  size_t texCount = std::min(model.texU.size(), model.texV.size());
  for (const ImportedFace& face : model.faces) {
    // Written as a subtraction so that firstCorner + cornerCount cannot wrap. The first test keeps
    // size - firstCorner from going below zero.
    if (face.firstCorner > model.corners.size() ||
        face.cornerCount > model.corners.size() - face.firstCorner) {
      return false;
    }
  }
  for (const ImportedCorner& corner : model.corners) {
    bool vertexMissing = corner.vertex < 0 || static_cast<size_t>(corner.vertex) >= fewestVertices;
    if (vertexMissing && !model.frames.empty()) return false;
    if (texCount > 0 && (corner.texture < 0 || static_cast<size_t>(corner.texture) >= texCount)) {
      return false;
    }
  }
  return true;
}

uint64_t packedRecordCount(const ImportedModel& model) {
  uint64_t perFrame = 0;
  // Each face gives one fan marker plus one record per corner. For example, faces of 3 and 4
  // corners over 2 frames give (4 + 5) * 2 = 18.
  for (const ImportedFace& face : model.faces) perFrame += 1 + uint64_t{face.cornerCount};
  return perFrame * model.frames.size();
}

void packImportedModel(MeshObject& mesh, const ImportedModel& model) {
  clearMesh(mesh, true);
  // The table lists what the vertices bring, in order: the first fan marker, then the colour
  // of each face that has corners.
  ColourTablePlan plan;
  // The fan code is seen only when packing will emit markers, which needs both frames and faces,
  // so the table's order matches what the vertices bring.
  if (!model.frames.empty() && !model.faces.empty()) plan.see(kFanCode);
  for (const ImportedFace& face : model.faces) {
    if (face.cornerCount > 0 && !model.frames.empty()) plan.see(faceColour(face));
  }
  // When settle returns true the log gets the too-many-colours line, and packing still goes on.
  if (plan.settle(mesh.colours)) platform::appendErrorLog(kTooManyColoursLine);

  // Texture coordinates need both lists. Otherwise u and v keep MeshVertex's defaults.
  bool textured = !model.texU.empty() && !model.texV.empty();
  MeshVertex marker;
  marker.colour = kFanCode;
  marker.red = marker.green = marker.blue = 1.0f;
  std::vector<MeshVertex> input;
  mesh.frames.resize(model.frames.size());
  for (size_t f = 0; f < model.frames.size(); ++f) {
    const std::vector<ImportedVertex>& vertices = model.frames[f];
    input.clear();
    for (const ImportedFace& face : model.faces) {
      // Every face gets a marker, even one without corners, although its colour was never seen by
      // the plan.
      input.push_back(marker);
      // One vertex per face: the colour is set once, and position and normal are overwritten for
      // each corner.
      MeshVertex vertex;
      vertex.colour = faceColour(face);
      vertex.red = face.red / 255.0f;
      vertex.green = face.green / 255.0f;
      vertex.blue = face.blue / 255.0f;
      for (uint32_t c = 0; c < face.cornerCount; ++c) {
        const ImportedCorner& corner = model.corners[face.firstCorner + c];
        // Indexing is unchecked here and relies on hasValidIndices having held.
        const ImportedVertex& source = vertices[static_cast<size_t>(corner.vertex)];
        for (int axis = 0; axis < 3; ++axis) {
          vertex.position[axis] = source.position[axis];
          vertex.normal[axis] = source.normal[axis];
        }
        if (textured) {
          vertex.u = model.texU[static_cast<size_t>(corner.texture)];
          vertex.v = model.texV[static_cast<size_t>(corner.texture)];
        }
        input.push_back(vertex);
      }
    }
    // Only frame 0 is packed with the first-frame flag set.
    packVertices(mesh, mesh.frames[f], input, f == 0, plan);
  }
  // Without frames nothing was packed, and the texture coordinate lists are emptied.
  if (model.frames.empty()) {
    mesh.texU.clear();
    mesh.texV.clear();
  }
  mesh.normalsValid = 0;
  mesh.tangentsValid = 0;
}

}  // namespace kestrum
