// Fuzz target: the text model reader over arbitrary bytes. What it accepts must pack within the
// reader's bound on records, decode without reading past anything, and be written back as a
// text that packs into the very same packed form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "models/ddda_reader.h"
#include "models/ddda_writer.h"
#include "models/imported_model.h"
#include "models/mesh_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrum;
  ImportedModel model;
  if (readDddaBytes(model, reinterpret_cast<const char*>(data), size) != DddaRead::ok) {
    if (!model.frames.empty() || !model.faces.empty()) __builtin_trap();  // left empty
    return 0;
  }
  if (!hasValidIndices(model) || packedRecordCount(model) > 4 * uint64_t{size} + 65536) {
    __builtin_trap();
  }
  MeshObjectX mesh;
  packImportedModel(mesh, model);
  mesh.build();
  computeBounds(mesh);

  std::string text = writeDddaText(importedModelFromMesh(mesh));
  ImportedModel read;
  if (readDddaBytes(read, text.data(), text.size()) != DddaRead::ok) __builtin_trap();
  MeshObjectX again;
  packImportedModel(again, read);
  if (!samePackedForm(mesh, again)) __builtin_trap();
  return 0;
}
