// Primitive colours and the polygon buffer's growth, without GL.
#include "gfx2d/primitives.h"
#include "gfx2d/gfx2d_commands.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

// primitiveColour multiplies each channel of a 0xBBGGRR colour by the drawing alpha and truncates:
// 255 * 0.5 = 127.5 gives 127, and 128 * 0.5 gives 64. Alpha is 255 times the drawing alpha,
// except for the key colour 0x8000FF, which gets alpha 0 in both of its cases.
TEST(Primitives, ColourScaledByTheDrawingAlpha) {
  struct Case {
    int32_t colour;
    float alpha;
    PrimitiveColour expected;
  };
  const Case cases[] = {
      {0xFFFFFF, 0.5f, {127, 127, 127, 127}}, {0x123456, 1.0f, {0x56, 0x34, 0x12, 255}},
      {0x8000FF, 1.0f, {255, 0, 128, 0}},  // the key colour has alpha 0
      {0x8000FF, 0.5f, {127, 0, 64, 0}},      {0x0000FF, 0.0f, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PrimitiveColour got = primitiveColour(c.colour, c.alpha);
    EXPECT_EQ(got.red, c.expected.red) << c.colour;
    EXPECT_EQ(got.green, c.expected.green) << c.colour;
    EXPECT_EQ(got.blue, c.expected.blue) << c.colour;
    EXPECT_EQ(got.alpha, c.expected.alpha) << c.colour;
  }
}

TEST(Primitives, PolygonBufferGrowth) {
  PolygonBuffer& buffer = polygonBuffer();
  // polygonBuffer() returns a reference to the buffer that the polygon commands fill. Assigning a
  // fresh PolygonBuffer empties it, so each part of the test starts from nothing.
  buffer = PolygonBuffer{};
  addPolygonVertex(1, 2, 0, 0, 0x8000FF);  // before any beginPolygon: 512 at once
  EXPECT_EQ(buffer.vertices.size(), 512u);
  // A vertex's y is stored negated, so 2 becomes -2. A vertex in the key colour gets alpha 0.
  EXPECT_EQ(buffer.vertices[0].y, -2.0f);
  EXPECT_EQ(buffer.vertices[0].alpha, 0.0f);

  buffer = PolygonBuffer{};
  beginPolygon(-1);
  EXPECT_EQ(buffer.vertices.size(), 8u);
  // Vertex k is (k + 0.9, -k - 0.9). The eighth vertex, k = 7, is (7.9, -7.9), which truncates to
  // (7, -7) and is stored with y negated to 7.
  for (int k = 0; k < 8; ++k) addPolygonVertex(k + 0.9, -k - 0.9, 0, 0, 0xFFFFFF);
  EXPECT_EQ(buffer.vertices.size(), 8u);
  EXPECT_EQ(buffer.vertices[7].x, 7.0f) << "positions are truncated";
  EXPECT_EQ(buffer.vertices[7].y, 7.0f) << "and y negated";
  // The ninth vertex grows capacity by 128 to 136. count tracks the vertices added, 9, apart from
  // the capacity.
  addPolygonVertex(0, 0, 0, 0, 0);
  EXPECT_EQ(buffer.vertices.size(), 136u);
  EXPECT_EQ(buffer.count, 9u);
  // A new polygon resets count to 0 but keeps the grown storage.
  beginPolygon(-1);
  EXPECT_EQ(buffer.vertices.size(), 136u) << "a grown buffer is kept";
  EXPECT_EQ(buffer.count, 0u);
  // A slot number of 70000 ends the process with runtime error 7, the same code that checkedSlot
  // gives for numbers past 65535.
  EXPECT_EXIT(beginPolygon(70000), ::testing::ExitedWithCode(7), "runtime error 7");
}

}  // namespace
}  // namespace kestrum
