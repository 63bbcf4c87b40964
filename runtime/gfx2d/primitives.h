// 2D drawing primitives (the commands are in gfx2d_commands.h): the colour rule of points,
// lines and rectangles, and the one process-wide polygon vertex buffer.
// Positions are pixels from the viewport's top-left corner, y downward; colours are numbers
// red + green * 256 + blue * 65536, and the key colour 0x8000FF is drawn with alpha 0.
// Needs: the renderer (drawing alpha, slot tables, binding), GL entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrum {

// Eight floats, interleaved for GL vertex arrays (stride 32 bytes).
struct PolygonVertex {
  float x, y;  // y negated for GL
  float s, t;  // texture coordinates of the slot, t counted from the texture's bottom
  float red, green, blue, alpha;
};

// The growable vertex list: capacity 0 at start, 8 after the first beginPolygon, then 128 more
// (or 512 from 0) each time it is full.
struct PolygonBuffer {
  std::vector<PolygonVertex> vertices;  // size() is the capacity
  size_t count = 0;
  int slot = -1;
};

// The process-wide polygon buffer (emptied at start, released at exit).
PolygonBuffer& polygonBuffer();

// The colour of points, lines and rectangles as four bytes: each channel times alpha,
// truncated; alpha 255 * drawingAlpha, or 0 for the key colour.
struct PrimitiveColour {
  uint8_t red, green, blue, alpha;
};
PrimitiveColour primitiveColour(int32_t colour, float drawingAlpha);

}  // namespace kestrum
