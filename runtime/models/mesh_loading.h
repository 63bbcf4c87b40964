// Loading one mesh from a model file: a binary ".ddd" file, or else a "DDDA" text. A file that
// cannot be read at all gives false without a word; a file that is refused leaves the mesh
// cleared and two lines in the error log: "# read error" (or "# malloc error" when memory ran
// out), then the path. A ".ddd" of another version is preceded by "Wrong .ddd version.".
// Needs: the two readers, packing of imported models, decoding, the error log, platform file
// access.
#pragma once

#include <cstddef>
#include <cstdint>

#include "models/mesh_records.h"

namespace kestrum {

inline constexpr const char* kWrongVersionLine = "Wrong .ddd version.";
inline constexpr const char* kReadErrorLine = "# read error";
inline constexpr const char* kMallocErrorLine = "# malloc error";

// Reads a file's bytes into mesh (cleared first): a ".ddd" into its packed form (normalsValid
// 1), a "DDDA" text imported and packed (normalsValid 0); then built and bounded. path names
// the file in the log lines.
bool loadMeshBytes(MeshObject& mesh, const uint8_t* bytes, size_t size, const char* path);

// The same for the file at path (a path of this system, already resolved).
bool loadMesh(MeshObject& mesh, const char* path);

}  // namespace kestrum
