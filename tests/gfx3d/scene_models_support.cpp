// Models put into slots for the 3D tests.
#include "gfx3d/scene_models_support.h"

#include <algorithm>
#include <cmath>

#include "models/mesh_decoding.h"
#include "models/model_slots.h"
#include "models/normal_table.h"

namespace kestrum::testing {

namespace {

// Linear search in first-seen order, appending an unseen colour, so colours A, B, A in that order
// get indices 0, 1, 0.
uint8_t colourIndexOf(std::vector<uint32_t>& colours, uint32_t colour) {
  auto at = std::find(colours.begin(), colours.end(), colour);
  if (at == colours.end()) {
    colours.push_back(colour);
    at = colours.end() - 1;
  }
  return static_cast<uint8_t>(at - colours.begin());
}

}  // namespace

// Each frame is packed on its own, so frames of one model can have different offsets. Texture
// coordinates and the palette belong to the single part and are shared by all frames.
void putModel(int slot, const std::vector<ModelFrame>& frames, float grid) {
  clearSlot(slot);
  ModelSlot& target = modelSlot(slot);
  setPartCount(target, 1);
  MeshObjectX& part = target.parts[0];
  for (const ModelFrame& vertices : frames) {
    MeshFrame frame;
    // Starts above any real coordinate so the first vertex sets each axis. An empty frame keeps
    // 1e30 and packs no vertices.
    float smallest[3] = {1e30f, 1e30f, 1e30f};
    for (const ModelVertex& vertex : vertices) {
      const float p[3] = {vertex.x, vertex.y, vertex.z};
      for (int axis = 0; axis < 3; ++axis) smallest[axis] = std::min(smallest[axis], p[axis]);
    }
    for (int axis = 0; axis < 3; ++axis) {
      frame.scale[axis] = grid;
      // With grid 0.25 and a smallest x of -15, offset[0] is 60 and scale[0] is 0.25.
      frame.offset[axis] = -smallest[axis] / grid;
    }
    for (const ModelVertex& vertex : vertices) {
      const float p[3] = {vertex.x, vertex.y, vertex.z};
      uint8_t q[3];
      for (int axis = 0; axis < 3; ++axis) {
        // Steps are counted from the frame's smallest coordinate, so they are never negative. Grid
        // 1 with smallest -10 packs x = 10 as 20. Anything past 255 steps is clamped to 255.
        float steps = std::round((p[axis] - smallest[axis]) / grid);
        q[axis] = static_cast<uint8_t>(std::clamp(steps, 0.0f, 255.0f));
      }
      float normal[3] = {vertex.nx, vertex.ny, vertex.nz};
      // The direction is made unit length before the table lookup, so nearestNormalIndex compares
      // directions only.
      normaliseDirection(normal);
      PackedVertex record;
      record.x = q[0];
      record.y = q[1];
      record.z = q[2];
      record.normalIndex = nearestNormalIndex(normal);
      record.colourIndex = colourIndexOf(part.colours, vertex.colour);
      frame.packed.push_back(record);
      // part.frames gains its first frame only after this loop, so u and v are taken from frame 0
      // alone. v is stored negated.
      if (part.frames.empty()) {
        part.texU.push_back(vertex.u);
        part.texV.push_back(-vertex.v);
      }
    }
    part.frames.push_back(frame);
  }
  // normalsValid is set before build(). Bounds are computed once all frames are in place.
  part.normalsValid = 1;
  part.build();
  computeBounds(part);
  // The slot counts as loaded only after the part is built and bounded.
  target.loaded = 1;
  target.multiPart = 0;
}

ModelFrame square(float x, float y, float z, float half, float nz, uint32_t colour) {
  // dx and dy are -1 or 1, so u and v are 0 or 1 at the corners. nx and ny keep their default of
  // 0.
  auto corner = [&](float dx, float dy) {
    ModelVertex vertex;
    vertex.x = x + dx * half;
    vertex.y = y + dy * half;
    vertex.z = z;
    vertex.nz = nz;
    vertex.u = (dx + 1) / 2;
    vertex.v = (dy + 1) / 2;
    vertex.colour = colour;
    return vertex;
  };
  // Both triangles, (-1,-1)(1,-1)(1,1) and (-1,-1)(1,1)(-1,1), run counter-clockwise seen from +z.
  return {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, -1), corner(1, 1), corner(-1, 1)};
}

ModelFrame tiledSquare(float x, float y, float z, float half, int cells, float nz) {
  ModelFrame frame;
  // half 10 with cells 2 gives side 10 and cell centres at x - 5 and x + 5. cells 0 runs no loop
  // and returns an empty frame.
  float side = 2 * half / static_cast<float>(cells);
  for (int row = 0; row < cells; ++row) {
    for (int column = 0; column < cells; ++column) {
      float cx = x - half + side * (static_cast<float>(column) + 0.5f);
      float cy = y - half + side * (static_cast<float>(row) + 0.5f);
      for (const ModelVertex& vertex : square(cx, cy, z, side / 2, nz)) frame.push_back(vertex);
    }
  }
  return frame;
}

// a is taken by value, so the caller's frame is left as it was. The result is a's triangles
// followed by b's.
ModelFrame operator+(ModelFrame a, const ModelFrame& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

ModelFrame ball(float x, float y, float z, float radius, int bands) {
  const float pi = 3.14159265f;
  auto point = [&](int band, int step) {
    // Latitude runs from -pi/2 at band 0 to pi/2 at band bands. Longitude takes 2 * bands steps
    // around, and step 2 * bands lands back at 2 * pi.
    float latitude = pi * static_cast<float>(band) / static_cast<float>(bands) - pi / 2;
    float longitude = 2 * pi * static_cast<float>(step) / static_cast<float>(2 * bands);
    ModelVertex vertex;
    vertex.nx = std::cos(latitude) * std::cos(longitude);
    vertex.ny = std::sin(latitude);
    vertex.nz = std::cos(latitude) * std::sin(longitude);
    // Each position is the unit normal scaled by radius, so every normal points outward from the
    // centre.
    vertex.x = x + radius * vertex.nx;
    vertex.y = y + radius * vertex.ny;
    vertex.z = z + radius * vertex.nz;
    return vertex;
  };
  ModelFrame frame;
  for (int band = 0; band < bands; ++band) {
    for (int step = 0; step < 2 * bands; ++step) {
      ModelVertex a = point(band, step), b = point(band, step + 1);
      ModelVertex c = point(band + 1, step + 1), d = point(band + 1, step);
      // Each quad becomes two triangles, a b c and a c d. bands 12 gives 4 * 144 = 576 triangles.
      // Quads at the poles have two coinciding corners.
      for (const ModelVertex& vertex : {a, b, c, a, c, d}) frame.push_back(vertex);
    }
  }
  return frame;
}

}  // namespace kestrum::testing
