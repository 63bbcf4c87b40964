// The image record: what every image reader fills and every texture upload reads, and the key
// colour that loading a sprite makes transparent.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrum {

// width x height pixels of red, green, blue, alpha bytes, rows from the top down, no gaps.
// An empty record has width 0, height 0 and no pixels.
struct ImageRecord {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// The key colour (red 255, green 0, blue 128) as a colour number red + green * 256 +
// blue * 65536: sprite loading makes its pixels transparent and primitives draw it with alpha 0.
inline constexpr int32_t kKeyColour = 0x8000FF;
// No key colour.
inline constexpr int32_t kNoKeyColour = -1;

}  // namespace kestrum
