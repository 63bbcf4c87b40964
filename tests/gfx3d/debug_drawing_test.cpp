// The stroke size of 3D lines and points: clamped to 1 .. 512 pixels.
#include "gfx3d/debug_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrum {
namespace {

TEST(DebugDrawing, StrokeSizesAreClampedTo1Through512) {
  struct Case {
    double size;
    float expected;
  };
  const Case cases[] = {
      {0, 1},
      {-3, 1},
      {0.5, 1},
      {1, 1},
      {2.5, 2.5f},
      {512, 512},
      {1000, 512},
      {std::numeric_limits<double>::infinity(), 512},
      {std::nan(""), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(clampedStrokeSize(c.size), c.expected) << c.size;
}

}  // namespace
}  // namespace kestrum
