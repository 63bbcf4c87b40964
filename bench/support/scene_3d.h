// What the 3D benchmarks share: a window with the renderer and the 3D engine on it, and models
// packed straight into slots from triangle lists (no file, no text).
// Needs: the renderer, the 3D engine, the model slots.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx3d/varizevu3d.h"

namespace kestrum::bench {

// A 1024 x 768 window, the renderer and the 3D engine, made on the first call; a benchmark
// without a display ends with a message naming it.
Varizevu3D& startEngine3D(const char* benchmarkName);

struct Corner {
  float p[3];
  float n[3];
};
using Triangles = std::vector<Corner>;

// One part of one colour whose frames are the given triangle lists (all of one length), each
// quantised to 8 bits over its own bounds.
void putFrames(int slot, const std::vector<Triangles>& frames, uint32_t colour);

enum class Winding { kClockwise, kCounterClockwise };

// A closed ball of 4 * bands * bands triangles, its corners running as winding says seen from
// outside.
Triangles ballTriangles(float radius, int bands, Winding winding);

}  // namespace kestrum::bench
