// Fuzz target: the .ddd reader over arbitrary bytes. What it accepts must decode, bound and get
// normals without reading past anything, keep the same triangle count in every frame, write
// back into bytes that read the same, and come out as a text that reads again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "models/ddd_format.h"
#include "models/ddda_reader.h"
#include "models/ddda_writer.h"
#include "models/mesh_decoding.h"
#include "models/mesh_normals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrum;
  MeshObjectX mesh;
  if (readDddBytes(mesh, data, size) != DddRead::ok) {
    if (!mesh.frames.empty() || !mesh.colours.empty()) __builtin_trap();  // left cleared
    return 0;
  }
  std::vector<uint8_t> written = encodeDdd(mesh);
  MeshObjectX again;
  if (readDddBytes(again, written.data(), written.size()) != DddRead::ok) __builtin_trap();
  if (encodeDdd(again) != written) __builtin_trap();

  mesh.build();
  computeBounds(mesh);
  for (const MeshFrame& frame : mesh.frames) {
    if (frame.triangles.size() != mesh.frames[0].triangles.size()) __builtin_trap();
  }
  mesh.normalsValid = 0;
  computeNormals(mesh, true, (size & 1) != 0, true);

  std::string text = writeDddaText(importedModelFromMesh(mesh));
  ImportedModel model;
  if (readDddaBytes(model, text.data(), text.size()) != DddaRead::ok) __builtin_trap();
  return 0;
}
