// The 4096 model slots of the process: each holds a model's parts (one for a model file or a
// model built in code, any number for a multi-part description) and, for a description, the
// GL textures its parts name. A slot is loaded from a file, built in code (model_building.h) or
// cleared; drawing, collision and shadows read it.
// A slot owns its parts' GL objects: clearing or reloading it releases them through the GL door
// (model_graphics.h) while GL still exists.
// Needs: the records, the mesh loader, the description loader, the GL door, platform file
// access.
#pragma once

#include <cstdint>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

inline constexpr int32_t kModelSlotCount = 4096;

struct ModelSlot {
  uint8_t loaded = 0;     // 1 when the slot holds a model
  uint8_t multiPart = 0;  // 1 when loaded from a description: its parts use the slot's textures
  std::vector<MeshObjectX> parts;
  std::vector<uint32_t> textures;  // GL names owned by the slot (descriptions only; 0 = failed)
};

inline bool isModelSlot(int32_t slot) { return slot >= 0 && slot < kModelSlotCount; }

// Slot number slot, 0 .. 4095 (the caller checks).
ModelSlot& modelSlot(int32_t slot);

// Empties the part's mesh, edges and facing (giving their memory back with release) and
// releases its GL buffers and ramp texture.
void clearPart(MeshObjectX& part, bool release);

// Releases the slot's textures and empties the list.
void releaseSlotTextures(ModelSlot& slot);

// Makes the slot hold count parts (0 below 0): parts past count are cleared and removed, new
// ones are empty.
void setPartCount(ModelSlot& slot, int32_t count);

// Empties slot: every part cleared and removed, its textures released, both flags 0. A model
// under construction in it is abandoned.
void clearSlot(int32_t slot);

// Clears every slot (the program stop, while GL still exists).
void clearAllSlots();

// Loads the model file at path (a path of this system) into slot, which is cleared first.
// A description (the file starts with ";DDW") always gives true; a model file gives true when it
// was read and its frame 0 holds at least one record, and then it is built and bounded.
// Otherwise false, the slot empty.
bool loadSlot(const char* path, int32_t slot);

// The slot whose model is being built in code, or -1.
int32_t slotUnderConstruction();
void setSlotUnderConstruction(int32_t slot);

}  // namespace kestrum
