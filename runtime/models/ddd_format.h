// The binary model file ".ddd": reading it into a mesh's packed form and writing that form
// back. All numbers little-endian, no padding:
//   0   uint32   magic 13021975 (bytes 17 B3 C6 00)
//   4   double   version, exactly 1.02 (bits 0x3FF051EB851EB852)
//   12  int32    frameCount
//   16  int32    colourCount
//   20  int32    texCount
//   24  uint32 x colourCount: the colour table (packed colours and codes)
//   then float u, float v x texCount (v stored negated, as in MeshObject::texV)
//   then per frame: int32 N, float offset x y z, float scale x y z, and N records of five bytes:
//   x, y, z, normal index, colour index.
// Texture coordinate k belongs to record k of every frame.
// The reader checks every count against the bytes that are left before it reserves anything,
// and refuses what decoding could not use safely: a colour index past the colour table, a normal
// index past the normal table, a texture table that is not empty but shorter than a frame,
// frames that decode into different numbers of triangles (animation blends frame by frame and
// shadows index every frame by frame 0), offsets or scales that are not finite.
// Needs: the records, triangle assembly, little-endian bytes, crash-safe file replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

inline constexpr uint32_t kDddMagic = 13021975;
inline constexpr uint64_t kDddVersionBits = 0x3FF051EB851EB852;  // the double 1.02
inline constexpr size_t kDddHeaderSize = 24;
inline constexpr size_t kDddFrameHeaderSize = 28;
inline constexpr size_t kDddRecordSize = 5;

enum class DddRead {
  ok,
  notDdd,        // the bytes do not start with the magic (a text model, perhaps)
  wrongVersion,  // the magic, but another version
  malformed,     // anything else the reader refuses
};

// Clears mesh and reads the file's bytes into its colour table, texture coordinates and packed
// frames (tangent and binormal indices 0). On ok normalsValid is 1; on any other result the
// mesh is left cleared.
DddRead readDddBytes(MeshObject& mesh, const uint8_t* bytes, size_t size);

// The file's bytes for mesh's packed form: every frame, every colour, texU.size() texture
// coordinates.
std::vector<uint8_t> encodeDdd(const MeshObject& mesh);

// Writes encodeDdd(mesh) as the file the game name stands for, replacing an old file only once
// the new one is whole. False when it cannot be written (an old file is then untouched).
bool saveDdd(const MeshObject& mesh, const char* name);

}  // namespace kestrum
