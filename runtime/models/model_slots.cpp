// The model slot table, clearing parts and slots, and loading a slot from a file.
// Needs: the mesh loader, the description loader, the GL door, platform file access.
#include "models/model_slots.h"

#include <cstring>

#include "models/ddw_description.h"
#include "models/mesh_loading.h"
#include "models/model_graphics.h"
#include "platform/file_access.h"

namespace kestrum {

namespace {

// Static storage, so every slot starts with both flags 0 and no parts or textures; modelSlot hands
// out references into this fixed array.
ModelSlot slots[kModelSlotCount];
// -1 means no slot is being built; clearSlot resets it when the slot being built is the one
// cleared.
int32_t constructionSlot = -1;

}  // namespace

// No range check here, so the caller must keep slot within 0 .. kModelSlotCount - 1.
ModelSlot& modelSlot(int32_t slot) { return slots[slot]; }

void clearPart(MeshObjectX& part, bool release) {
  clearMesh(part, release);
  emptyList(part.edges, release);
  emptyList(part.facing, release);
  releasePartObjects(part);
}

void releaseSlotTextures(ModelSlot& slot) {
  ModelGraphics* graphics = modelGraphics();
  if (!slot.textures.empty() && graphics != nullptr) graphics->releaseTextures(slot.textures);
  // Swapping with an empty vector gives the list's memory back, which clear alone would not.
  std::vector<uint32_t>().swap(slot.textures);
}

void setPartCount(ModelSlot& slot, int32_t count) {
  size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
  // Parts past the new count are cleared with release before resize drops them, so their GL
  // objects are freed; shrinking 3 parts to 1 clears parts 1 and 2.
  for (size_t i = wanted; i < slot.parts.size(); ++i) clearPart(slot.parts[i], true);
  slot.parts.resize(wanted);
}

void clearSlot(int32_t slot) {
  ModelSlot& target = slots[slot];
  for (MeshObjectX& part : target.parts) clearPart(part, true);
  std::vector<MeshObjectX>().swap(target.parts);
  target.loaded = 0;
  target.multiPart = 0;
  releaseSlotTextures(target);
  if (constructionSlot == slot) constructionSlot = -1;
}

void clearAllSlots() {
  for (int32_t slot = kModelSlotCount - 1; slot >= 0; --slot) clearSlot(slot);
}

bool loadSlot(const char* path, int32_t slot) {
  // Clearing first means that a read failure also leaves the slot empty.
  clearSlot(slot);
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(path, bytes)) return false;
  // Only the first four bytes are compared; a file shorter than four bytes goes to the mesh
  // loader.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kDescriptionMark, 4) == 0) {
    loadDescription(slot, path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  ModelSlot& target = slots[slot];
  setPartCount(target, 1);
  MeshObjectX& part = target.parts[0];
  // A mesh counts as loaded only when frame 0 holds at least one packed record.
  if (loadMeshBytes(part, bytes.data(), bytes.size(), path) && !part.frames.empty() &&
      !part.frames[0].packed.empty()) {
    target.loaded = 1;
    target.multiPart = 0;
    return true;
  }
  // A second clear releases whatever a partly successful mesh load left in part 0.
  clearSlot(slot);
  return false;
}

int32_t slotUnderConstruction() { return constructionSlot; }

void setSlotUnderConstruction(int32_t slot) { constructionSlot = slot; }

}  // namespace kestrum
