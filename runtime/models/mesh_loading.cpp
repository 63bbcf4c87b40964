// Loading a mesh from a model file, with the error log lines of a refused file.
// Needs: the readers, packing of imported models, decoding, the error log, platform file access.
#include "models/mesh_loading.h"

#include <new>
#include <vector>

#include "models/ddd_format.h"
#include "models/ddda_reader.h"
#include "models/imported_model.h"
#include "models/mesh_decoding.h"
#include "platform/error_log.h"
#include "platform/file_access.h"

namespace kestrum {

namespace {

enum class Outcome { loaded, refused, outOfMemory };

Outcome read(MeshObject& mesh, const uint8_t* bytes, size_t size) {
  switch (readDddBytes(mesh, bytes, size)) {
    case DddRead::ok:
      return Outcome::loaded;
    case DddRead::wrongVersion:
      platform::appendErrorLog(kWrongVersionLine);
      return Outcome::refused;
    case DddRead::malformed:
      return Outcome::refused;
    case DddRead::notDdd:
      break;
  }
  ImportedModel model;
  if (readDddaBytes(model, reinterpret_cast<const char*>(bytes), size) != DddaRead::ok) {
    return Outcome::refused;
  }
  packImportedModel(mesh, model);
  return Outcome::loaded;
}

}  // namespace

bool loadMeshBytes(MeshObject& mesh, const uint8_t* bytes, size_t size, const char* path) {
  clearMesh(mesh, true);
  Outcome outcome;
  try {
    outcome = read(mesh, bytes, size);
    // Decoding can need fifty times the file (a 5-byte strip record becomes three corners of
    // 88 bytes), so running out of memory there is this file's malloc error too.
    if (outcome == Outcome::loaded) {
      mesh.build();
      computeBounds(mesh);
    }
  } catch (const std::bad_alloc&) {
    outcome = Outcome::outOfMemory;
  }
  if (outcome == Outcome::loaded) return true;
  platform::appendErrorLog(outcome == Outcome::outOfMemory ? kMallocErrorLine : kReadErrorLine);
  platform::appendErrorLog(path);
  clearMesh(mesh, true);
  return false;
}

bool loadMesh(MeshObject& mesh, const char* path) {
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(path, bytes)) {
    clearMesh(mesh, true);
    return false;
  }
  return loadMeshBytes(mesh, bytes.data(), bytes.size(), path);
}

}  // namespace kestrum
