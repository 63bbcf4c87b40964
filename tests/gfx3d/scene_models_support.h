// Models for the 3D tests, put straight into model slots without a file: triangle lists at
// positions packed on a grid that decodes them exactly (every coordinate a multiple of the grid
// step away from the frame's smallest), normals the table's nearest, colours and texture
// coordinates as given.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrum::testing {

struct ModelVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 1;
  float u = 0, v = 0;  // v as drawn: 0 at a texture's lower edge
  uint32_t colour = 0xFFFFFF;
};
using ModelFrame = std::vector<ModelVertex>;  // three vertices per triangle

// Slot (emptied first) with one part of these frames, built and bounded. Texture coordinates
// come from the first frame. Coordinates off the grid are rounded to it.
void putModel(int slot, const std::vector<ModelFrame>& frames, float grid = 1.0f);

// A square of side 2 * half centred at (x, y, z) in a plane of constant z, as two triangles,
// u along x and v along y from 0 to 1, normal (0, 0, nz).
ModelFrame square(float x, float y, float z, float half, float nz = 1.0f,
                  uint32_t colour = 0xFFFFFF);
// The same square cut into cells x cells squares.
ModelFrame tiledSquare(float x, float y, float z, float half, int cells, float nz = 1.0f);
// The triangles of both.
ModelFrame operator+(ModelFrame a, const ModelFrame& b);
// A sphere of the given radius around (x, y, z) in latitude bands, normals outward.
ModelFrame ball(float x, float y, float z, float radius, int bands);

}  // namespace kestrum::testing
