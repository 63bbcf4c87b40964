// Packing input vertices: the quantisation range, the colour table (also past 256 colours),
// texture coordinates per record and what markers carry.
#include "models/mesh_packing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model_fixtures_support.h"
#include "models/mesh_decoding.h"

namespace kestrum {
namespace {

using testing::ModelsTest;

// Sets only the position and colour; every other field stays as MeshVertex constructs it.
MeshVertex vertexAt(float x, float y, float z, uint32_t colour = kWhite) {
  MeshVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.colour = colour;
  return vertex;
}

// A marker is a vertex whose colour is a primitive code; its origin position takes no part in the
// range.
MeshVertex marker(uint32_t code = kStripCode) { return vertexAt(0, 0, 0, code); }

using PackingTest = ModelsTest;

TEST_F(PackingTest, EqualPositionsPackWithScaleOneAndOffsetMinusThePosition) {
  // A zero-width range falls back to scale 1 and an offset of minus the position, so byte 0
  // decodes as (0 + 3) * 1 = 3. If the marker at the origin were counted, x would span 0 to 3 and
  // the scale would not be 1.
  MeshObjectX mesh;
  mesh.frames.resize(1);
  mesh.frames[0].input = {marker(), vertexAt(3, -4, 0.5f), vertexAt(3, -4, 0.5f)};
  packMesh(mesh);
  const MeshFrame& frame = mesh.frames[0];
  // Packing consumes the input vertices.
  EXPECT_TRUE(frame.input.empty());
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(frame.scale[axis], 1.0f);
  EXPECT_EQ(frame.offset[0], -3.0f);
  EXPECT_EQ(frame.offset[1], 4.0f);
  EXPECT_EQ(frame.offset[2], -0.5f);
  EXPECT_EQ(frame.packed[1].x, 0);
}

TEST_F(PackingTest, QuantisesOverTheFrameRangeAndMarkersRepeatTheVertexBefore) {
  MeshObjectX mesh;
  mesh.frames.resize(1);
  MeshVertex last = vertexAt(255, 51, 0);
  last.normal[2] = -2;  // normalised to (0, 0, -1)
  mesh.frames[0].input = {marker(), vertexAt(0, 0, 0), vertexAt(100, 255, -10),
                          last,     marker(kFanCode),  vertexAt(127.9f, 25.5f, -5)};
  packMesh(mesh);
  const MeshFrame& frame = mesh.frames[0];
  // x spans 0 to 255, so one byte step is 1. z spans -10 to 0, so a step is 10 / 255 and z = -10
  // packs to byte 0.
  EXPECT_EQ(frame.scale[0], 1.0f);
  EXPECT_EQ(frame.scale[2], 10.0f / 255.0f);
  const std::vector<PackedVertex>& p = frame.packed;
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].x + p[0].y + p[0].z + p[0].normalIndex, 0);  // nothing before it
  EXPECT_EQ(p[2].x, 100);
  EXPECT_EQ(p[2].y, 255);
  EXPECT_EQ(p[2].z, 0);
  EXPECT_EQ(p[3].normalIndex, 84);  // (0, 0, -1)
  EXPECT_EQ(p[4].x, p[3].x);        // the fan marker repeats the vertex before it
  EXPECT_EQ(p[4].y, p[3].y);
  EXPECT_EQ(p[4].normalIndex, 84);
  EXPECT_EQ(p[5].x, 127);  // truncated toward zero
  EXPECT_EQ(p[5].y, 25);
  // The colour table lists each colour in order of first use, codes included, and each record
  // stores its index into it.
  EXPECT_EQ(mesh.colours, (std::vector<uint32_t>{kStripCode, kWhite, kFanCode}));
  EXPECT_EQ(p[4].colourIndex, 2);
  // After packing, normals are still marked as not computed.
  EXPECT_EQ(mesh.normalsValid, 0);
}

TEST_F(PackingTest, KeepsATextureCoordinateForEveryRecordOfFrameZero) {
  MeshObjectX mesh;
  mesh.frames.resize(2);
  MeshVertex a = vertexAt(0, 0, 0), b = vertexAt(1, 0, 0), c = vertexAt(0, 1, 0);
  a.u = 0.5f;
  b.v = 0.25f;
  c.u = 1;
  mesh.frames[0].input = {marker(), a, b, c};
  MeshVertex moved = a;
  moved.u = 9;  // later frames' texture coordinates are not kept
  mesh.frames[1].input = {marker(), moved, b, c};
  packMesh(mesh);
  // Only frame 0's coordinates are kept, one per record, and markers hold 0 in both tables.
  EXPECT_EQ(mesh.texU, (std::vector<float>{0, 0.5f, 0, 1}));
  EXPECT_EQ(mesh.texV, (std::vector<float>{0, 0, 0.25f, 0}));
  mesh.build();
  EXPECT_EQ(mesh.frames[0].triangles[1].v, -0.25f);  // drawing negates the stored v
  // Frame 1's first triangle vertex is record 1. It takes u = 0.5 from frame 0's table, not its
  // own 9.
  EXPECT_EQ(mesh.frames[1].triangles[0].u, 0.5f);
}

TEST_F(PackingTest, AVertexWithoutColourKeepsItsPosition) {
  // -4 counts as no colour (drawn white) but is geometry, not a marker.
  MeshObjectX mesh;
  mesh.frames.resize(1);
  mesh.frames[0].input = {marker(kTrianglesCode), vertexAt(0, 0, 0), vertexAt(10, 0, 0),
                          vertexAt(0, 10, 0, 0xFFFFFFFC)};
  packMesh(mesh);
  mesh.build();
  ASSERT_EQ(mesh.frames[0].triangles.size(), 3u);
  // The tolerance covers one quantisation step on y, 10 / 255.
  EXPECT_NEAR(mesh.frames[0].triangles[2].position[1], 10.0f, 0.05f);  // not the 0 before it
  EXPECT_EQ(mesh.frames[0].triangles[2].red, 1.0f);
}

TEST_F(PackingTest, PositionsThatAreNotFiniteLeaveTheRangeAlone) {
  MeshObjectX mesh;
  mesh.frames.resize(1);
  float nan = std::numeric_limits<float>::quiet_NaN();
  float inf = std::numeric_limits<float>::infinity();
  mesh.frames[0].input = {marker(kTrianglesCode), vertexAt(0, 0, 0), vertexAt(2, 2, 2),
                          vertexAt(nan, -inf, inf)};
  packMesh(mesh);
  const MeshFrame& frame = mesh.frames[0];
  // NaN and infinities are left out of the range, so each axis spans 0 to 2. When packed, NaN and
  // minus infinity go to byte 0 and plus infinity to 255.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(frame.scale[axis], 2.0f / 255.0f);
    EXPECT_EQ(frame.offset[axis], 0.0f);
  }
  EXPECT_EQ(frame.packed[3].x, 0);
  EXPECT_EQ(frame.packed[3].y, 0);
  EXPECT_EQ(frame.packed[3].z, 255);
}

TEST_F(PackingTest, ColoursPastTwoHundredFiftySixTakeTheNearestOne) {
  MeshObjectX mesh;
  mesh.frames.resize(2);
  for (MeshFrame& frame : mesh.frames) {
    frame.input.push_back(marker(kTrianglesCode));
    // Each frame holds the code, 254 reds (0 to 253), 40 blues, the fan code and two more colours.
    // The code and the reds fill 255 entries and the blues get none. The fan code still takes the
    // last slot, which makes 256.
    for (uint32_t red = 0; red < 254; ++red) frame.input.push_back(vertexAt(0, 0, 0, red));
    for (uint32_t blue = 1; blue <= 40; ++blue)
      frame.input.push_back(vertexAt(0, 0, 0, blue << 16));
    frame.input.push_back(marker(kFanCode));  // a code that comes late still gets its entry
    frame.input.push_back(vertexAt(0, 0, 0, 100 | 3 << 8));
    frame.input.push_back(vertexAt(0, 0, 0, 253 | 1 << 16));
  }
  packMesh(mesh);
  ASSERT_EQ(mesh.colours.size(), 256u);
  EXPECT_EQ(mesh.colours[0], kTrianglesCode);
  EXPECT_EQ(mesh.colours[254], 253u);
  EXPECT_EQ(mesh.colours[255], kFanCode);
  // In frame 1, record 255 is the first blue and record 295 is the fan marker. Records 296 and 297
  // map to their nearest listed colours, 100 and 253.
  const std::vector<PackedVertex>& p = mesh.frames[1].packed;
  EXPECT_EQ(mesh.colours[p[255].colourIndex], 0u);  // (0, 0, 1): black is nearest
  EXPECT_EQ(mesh.colours[p[295].colourIndex], kFanCode);
  EXPECT_EQ(mesh.colours[p[296].colourIndex], 100u);
  EXPECT_EQ(mesh.colours[p[297].colourIndex], 253u);
  EXPECT_EQ(errorLog(), std::vector<std::string>{kTooManyColoursLine});  // once per model
}

TEST(Quantiser, RangeTooWideForAFloatStaysFinite) {
  // This range is 6e38 wide, more than the largest float, yet scale and offset stay finite. The
  // ends still map to byte 0 and to a byte at least 254, and NaN maps to 0.
  AxisQuantiser axis = quantiserFor(-3e38f, 3e38f);
  EXPECT_TRUE(std::isfinite(axis.scale));
  EXPECT_TRUE(std::isfinite(axis.offset));
  EXPECT_EQ(quantise(-3e38f, axis), 0);
  EXPECT_GE(quantise(3e38f, axis), 254);
  EXPECT_EQ(quantise(std::numeric_limits<float>::quiet_NaN(), axis), 0);
}

}  // namespace
}  // namespace kestrum
