// The special light's arithmetic without a display: the ramp texture's size and texels, the
// light carried into a placed model's space, the per-vertex values of bump mapping and cel
// shading, and the outline's width.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx3d/special_light.h"
#include "gfx3d/transform_stack.h"
#include "gfx3d/varizevu3d.h"

namespace kestrum {
namespace {

// The cases show the ramp height is the smallest power of two that holds the colour count, with 1
// as the floor (0 colours give 1) and 256 as the cap (257 and 100000 both give 256).
TEST(SpecialLight, RampHeightHoldsTheColourTable) {
  const struct {
    size_t colours;
    int32_t height;
  } cases[] = {{0, 1},   {1, 1},     {2, 2},     {5, 8},       {16, 16},
               {17, 32}, {256, 256}, {257, 256}, {100000, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    EXPECT_EQ(rampHeightFor(c.colours), c.height);
  }
}

TEST(SpecialLight, RampRowsScaleEachColourByTheIntensities) {
  // Red, a code (no colour), and a colour whose products truncate.
  const std::vector<uint32_t> colours = {0x0000FF, kStripCode, 0x336699};
  // Three colours round up to four rows, so one row is past the table.
  const int32_t height = rampHeightFor(colours.size());
  ASSERT_EQ(height, 4);
  std::vector<uint8_t> texels = rampTexels(colours, height);
  // Each texel is four bytes, with kRampWidth texels per row and one row per colour.
  ASSERT_EQ(texels.size(), 4u * kRampWidth * 4);
  auto texel = [&](int row, int column) {
    const uint8_t* p = &texels[(static_cast<size_t>(row) * kRampWidth + column) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // Column 0 scales by 100/255 and column 7 by 207/255. The colour's low byte lands in the texel's
  // first byte, so 0x0000FF gives 100, 0, 0 here.
  EXPECT_EQ(texel(0, 0), (std::vector<int>{100, 0, 0, 255}));
  EXPECT_EQ(texel(0, 7), (std::vector<int>{207, 0, 0, 255}));
  // The code entry has no colour of its own and gives grey at the column's intensity, 160 at
  // column 1.
  EXPECT_EQ(texel(1, 1), (std::vector<int>{160, 160, 160, 255}));
  // 0x99 * 207 / 255 = 124.2, 0x66 * 207 / 255 = 82.8, 0x33 * 207 / 255 = 41.4.
  EXPECT_EQ(texel(2, 7), (std::vector<int>{124, 82, 41, 255}));
  // Column 15 carries the colour unscaled, bytes reversed as in row 0.
  EXPECT_EQ(texel(2, 15), (std::vector<int>{0x99, 0x66, 0x33, 255}));
  EXPECT_EQ(texel(3, 0), texel(0, 0)) << "a row past the table takes entry 0";
  // An empty table still yields a texel, grey at intensity 100 in column 0.
  std::vector<uint8_t> empty = rampTexels({}, 1);
  EXPECT_EQ(std::vector<int>(empty.begin(), empty.begin() + 4),
            (std::vector<int>{100, 100, 100, 255}));
}

// A model at (10, 0, 0), turned 90 degrees about y, scaled by 2.
Matrix4d placedModel(double scale) {
  TransformLevel level;
  resetLevel(level);
  level.position[0] = 10;
  appendRotation(level, 90, 0, 1, 0);
  level.scale[0] = level.scale[1] = level.scale[2] = static_cast<float>(scale);
  return composeTransformStack(&level, 0);
}

TEST(SpecialLight, LightIsCarriedIntoTheModelsSpaceScaleIncluded) {
  // The world point (10, 0, -4) is the model's point (2, 0, 0): 4 units along the model's x,
  // which the turn sends to -z, at half size.
  float light[3];
  lightInModelSpace(placedModel(2), {10, 0, -4}, light);
  EXPECT_NEAR(light[0], 2, 1e-5);
  EXPECT_NEAR(light[1], 0, 1e-5);
  EXPECT_NEAR(light[2], 0, 1e-5);
  // A placement with no inverse (scale 0) falls back on undoing rotation and translation.
  lightInModelSpace(placedModel(0), {10, 0, -4}, light);
  // With scale 0 there is no exact position to expect, so only finiteness is checked.
  EXPECT_TRUE(std::isfinite(light[0]) && std::isfinite(light[1]) && std::isfinite(light[2]));
}

// The tangent frame is the identity, so tangent space and model space agree and the light
// direction is read off directly.
MeshVertex vertexAtOrigin() {
  MeshVertex vertex;
  vertex.tangent[0] = 1;
  vertex.binormal[1] = 1;
  vertex.normal[2] = 1;
  return vertex;
}

// Each expected work value is the unit direction to the light mapped from [-1, 1] onto [0, 1] by d
// * 0.5 + 0.5. For example, (0, -3, 0) becomes (0, -1, 0) and then (0.5, 0, 0.5). A zero direction
// maps to the midpoint 0.5 on every axis.
TEST(SpecialLight, BumpVectorIsTheLightsDirectionInTangentSpace) {
  const struct {
    const char* name;
    float light[3];
    float work[3];
  } cases[] = {
      {"along the normal", {0, 0, 10}, {0.5f, 0.5f, 1}},
      {"along the tangent, 90 degrees off the normal", {1000, 0, 0}, {1, 0.5f, 0.5f}},
      {"against the binormal", {0, -3, 0}, {0.5f, 0, 0.5f}},
      {"at the vertex itself: no direction", {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MeshVertex> vertices = {vertexAtOrigin()};
    writeBumpVectors(vertices, c.light);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(vertices[0].work[i], c.work[i], 1e-6);
  }
}

// The expected s is the cosine between normal and light, clamped to [0.05, 0.95]. Light (√3, 0, 1)
// normalises to (√3/2, 0, 1/2), and its dot product with (0, 0, 1) is 0.5.
TEST(SpecialLight, CelIntensityGrowsAsTheSurfaceTurnsTowardTheLight) {
  const float root3 = std::sqrt(3.0f);
  const struct {
    const char* name;
    float normal[3];
    float light[3];
    float s;
  } cases[] = {
      {"facing the light: the brightest band", {0, 0, 1}, {0, 0, 10}, 0.95f},
      {"60 degrees off", {0, 0, 1}, {root3, 0, 1}, 0.5f},
      {"a normal longer than 1 counts as its direction", {0, 0, 3}, {root3, 0, 1}, 0.5f},
      {"edge-on", {0, 0, 1}, {10, 0, 0}, 0.05f},
      {"facing away: the darkest band", {0, 0, 1}, {0, 0, -10}, 0.05f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshVertex vertex;
    for (int i = 0; i < 3; ++i) vertex.normal[i] = c.normal[i];
    vertex.colourIndex = 3;
    std::vector<MeshVertex> vertices = {vertex};
    writeRampCoordinates(vertices, c.light, 0.125f);
    EXPECT_NEAR(vertices[0].binormal[0], c.s, 1e-6);
    // The row coordinate is the centre of colour index 3's row, (3 + 0.5) * 0.125, with 0.125
    // being one row of an eight-row ramp.
    EXPECT_FLOAT_EQ(vertices[0].binormal[1], 3.5f * 0.125f);
  }
}

TEST(SpecialLight, OutlineWidthGrowsWithDistanceAndIsLeftOutFar) {
  Varizevu3D engine3D{nullptr};
  // Dividing by 57.29578 converts 65 degrees to radians.
  engine3D.cullTangent = std::tan(65.0f / 57.29578f);
  MeshFrame shown;
  shown.radius = 20;  // outlines up to 2.5 wide
  // The width is eye distance * cullTangent * 0.003 divided by the scale. Near this gives 100 *
  // 2.1445 * 0.003 ≈ 0.64. At 500 the width is ≈ 3.2, which exceeds 20 / 8 = 2.5, so the outline
  // is dropped.
  const float nearWidth = 100 * engine3D.cullTangent * 0.003f;
  const struct {
    const char* name;
    float eyeZ;
    float scale;
    float width;
  } cases[] = {
      {"near", 100, 1, nearWidth},
      {"twice as far, twice as wide", 200, 1, 2 * nearWidth},
      {"scaled by 2: half as wide in the model's units", 100, 2, nearWidth / 2},
      {"far: wider than an eighth of the radius, left out", 500, 1, 0},
      {"the eye at the centre: the thinnest outline", 0, 1, 1e-7f},
      {"scale 0: left out", 100, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine3D.eye[0] = engine3D.eye[1] = 0;
    engine3D.eye[2] = c.eyeZ;
    // Only level 0 is reset for each case, so its scale alone sets the matrix that transformMatrix
    // returns.
    resetLevel(engine3D.levels[0]);
    for (float& s : engine3D.levels[0].scale) s = c.scale;
    EXPECT_NEAR(outlineWidth(engine3D, engine3D.transformMatrix(), shown), c.width, 1e-5);
  }
}

}  // namespace
}  // namespace kestrum
