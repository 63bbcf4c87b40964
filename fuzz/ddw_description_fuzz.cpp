// Fuzz target: the multi-part description over arbitrary key-value text. Every texture index a
// part gets names a texture of the table or none, no count outgrows the text, and loading it
// into a slot (whose files are all missing) leaves a loaded multi-part slot of that many parts.
#include <cstddef>
#include <cstdint>

#include "models/ddw_description.h"
#include "models/model_slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrum;
  const char* text = reinterpret_cast<const char*>(data);
  ModelDescription description = parseModelDescription(text, size, "missing folder/");
  if (description.textures.size() + description.parts.size() > size) __builtin_trap();
  for (const DescribedPart& part : description.parts) {
    for (int32_t index : {part.textureA, part.textureB}) {
      if (index < -1 || index >= static_cast<int32_t>(description.textures.size())) {
        __builtin_trap();
      }
    }
  }
  clearSlot(0);
  loadDescription(0, "missing folder/model.ddw", text, size);
  const ModelSlot& slot = modelSlot(0);
  if (slot.loaded != 1 || slot.multiPart != 1 || slot.parts.size() != description.parts.size() ||
      slot.textures.size() != description.textures.size()) {
    __builtin_trap();
  }
  clearSlot(0);
  return 0;
}
