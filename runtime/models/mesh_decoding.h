// Decoding: the packed frames of a mesh become the triangle lists that drawing and collision
// read, and each frame gets its bounding sphere.
// Needs: the records, triangle assembly, the normal table.
#pragma once

#include <cstdint>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

// Record k of frame as drawing reads it: position (q - offset) * scale per axis; normal,
// tangent and binormal from the normal table; the colour entry with its index; red, green and
// blue from the entry's bytes / 255, or 1 for an entry without colour; u = texU[k] and
// v = -texV[k] (0 when the mesh has no such texture coordinate).
MeshVertex decodeRecord(const MeshObject& mesh, const MeshFrame& frame, int32_t k);

// Replaces every frame's triangle list with the triangles of its packed stream, three decoded
// vertices each, and the working vertices with a copy of frame 0's list (empty without frames).
void decodeFrames(MeshObject& mesh);

// 1 when the colour table holds an entry that is neither white nor a code, else 0.
int32_t findVertexColours(const std::vector<uint32_t>& colours);

// Per frame: centre = the mean of its triangle list's positions (each corner counted), radius =
// the largest distance from it (a squared distance of at most 1e-7 counting as 0). A frame
// without triangles gets centre (0, 0, 0) and radius 0.
void computeBounds(MeshObject& mesh);

}  // namespace kestrum
