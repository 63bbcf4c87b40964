// A model in the shape of the text model file: texture coordinates, faces whose corners name a
// vertex and a texture coordinate, and frames of vertices. The text reader and the model tool's
// OBJ import fill one; packing turns it into a mesh's packed form, every face a fan: a fan
// marker, then one vertex per corner with the frame's position and normal, the corner's texture
// coordinate (0, 0 when the model has none) and the face's colour.
// Needs: the records, packing.
#pragma once

#include <cstdint>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

struct ImportedCorner {
  int32_t vertex = 0;   // into each frame's vertices
  int32_t texture = 0;  // into texU / texV; ignored when the model has no texture coordinates
};

struct ImportedFace {
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
  uint32_t firstCorner = 0;  // the face's corners in ImportedModel::corners
  uint32_t cornerCount = 0;
};

struct ImportedVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
};

struct ImportedModel {
  std::vector<float> texU;  // texture coordinates as written: v is stored as is, and
  std::vector<float> texV;  // drawing uses -v
  std::vector<ImportedFace> faces;
  std::vector<ImportedCorner> corners;
  std::vector<std::vector<ImportedVertex>> frames;
};

// The packed colour of a face: red | green << 8 | blue << 16.
inline uint32_t faceColour(const ImportedFace& face) {
  return face.red | static_cast<uint32_t>(face.green) << 8 | static_cast<uint32_t>(face.blue) << 16;
}

// True when every face's corners lie in the corner list, every corner's vertex exists in every
// frame and, when there are texture coordinates, every corner's texture coordinate exists.
bool hasValidIndices(const ImportedModel& model);

// The number of packed records the model becomes: (faces + corners) per frame.
uint64_t packedRecordCount(const ImportedModel& model);

// Clears mesh and packs model into it (the indices must be valid). Both valid flags are 0.
void packImportedModel(MeshObject& mesh, const ImportedModel& model);

}  // namespace kestrum
