// Building a model in code.
// Needs: the slots, packing, normals, decoding.
#include "models/model_building.h"

#include "models/mesh_decoding.h"
#include "models/mesh_normals.h"
#include "models/mesh_packing.h"
#include "models/model_slots.h"

namespace kestrum {

namespace {

// Any value other than 1 or 2 makes ending compute no normals.
int32_t currentSmoothing = 2;

// A vertex whose strip code makes it a marker. Its red, green and blue are 1, as for any code.
MeshVertex stripMarker() {
  MeshVertex marker;
  marker.colour = kStripCode;
  marker.red = marker.green = marker.blue = 1.0f;
  return marker;
}

// Frame 0's input of the model under construction, or null.
std::vector<MeshVertex>* constructionInput() {
  // Null when nothing is under construction or the slot has no part 0 or no frame 0; the add calls
  // then do nothing.
  int32_t slot = slotUnderConstruction();
  if (slot < 0) return nullptr;
  ModelSlot& target = modelSlot(slot);
  if (target.parts.empty() || target.parts[0].frames.empty()) return nullptr;
  return &target.parts[0].frames[0].input;
}

}  // namespace

int32_t smoothingMode() { return currentSmoothing; }

void setSmoothingModeValue(int32_t mode) { currentSmoothing = mode; }

void beginModelIn(int32_t slot) {
  ModelSlot& target = modelSlot(slot);
  // Parts are cleared while keeping their memory before the count becomes one, so the surviving
  // part reuses it.
  for (MeshObjectX& part : target.parts) clearPart(part, false);
  target.loaded = 0;
  target.multiPart = 0;
  releaseSlotTextures(target);
  setPartCount(target, 1);
  MeshObjectX& part = target.parts[0];
  part.textureA = -1;
  part.textureB = -1;
  part.frames.resize(1);
  part.frames[0].input.push_back(stripMarker());
  setSlotUnderConstruction(slot);
}

void addModelInputVertex(float x, float y, float z, float u, float v, uint32_t colour) {
  std::vector<MeshVertex>* input = constructionInput();
  if (input == nullptr) return;
  MeshVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.u = u;
  vertex.v = v;
  setVertexColour(vertex, colour);
  input->push_back(vertex);
}

void addModelStripMarker() {
  std::vector<MeshVertex>* input = constructionInput();
  if (input != nullptr) input->push_back(stripMarker());
}

void endModelConstruction() {
  int32_t slot = slotUnderConstruction();
  if (slot < 0) return;
  // Construction ends first, so later add calls do nothing, even when the part is cleared below.
  setSlotUnderConstruction(-1);
  ModelSlot& target = modelSlot(slot);
  target.loaded = 1;
  target.multiPart = 0;
  if (target.parts.empty()) return;
  MeshObjectX& part = target.parts[0];
  // Two entries or fewer means the opening marker plus at most one vertex. The part is cleared,
  // yet the slot still counts as loaded.
  if (part.frames.empty() || part.frames[0].input.size() <= 2) {
    clearPart(part, false);
    return;
  }
  packMesh(part);
  // computeNormals gives false when the mode is neither 1 nor 2, or when no record has geometry;
  // the part is then built here instead.
  bool built = false;  // computing normals builds the part
  if (currentSmoothing == 1) built = computeNormals(part, true, false, false);
  if (currentSmoothing == 2) built = computeNormals(part, true, true, false);
  if (!built) part.build();
  // Bounds come last, once the part is packed and built.
  computeBounds(part);
}

}  // namespace kestrum
