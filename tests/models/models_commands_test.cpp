// The game's model commands: building in code, the smoothing modes, reading triangles back,
// slot checks, the construction's end, and the GL objects released on the way.
#include "models/models_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "model_fixtures_support.h"
#include "models/mesh_normals.h"
#include "models/model_building.h"
#include "models/model_graphics.h"
#include "models/model_slots.h"
#include "models/models_lifecycle.h"
#include "models/normal_table.h"

namespace kestrum {
namespace {

using ModelCommandsTest = testing::ModelsTest;

std::array<double, 6> row(BasicArray& array, int32_t r) {
  std::array<double, 6> values;
  for (int32_t c = 0; c < 6; ++c) values[c] = elementAt(array, r, c);
  return values;
}

// A square strip in the plane z = 0: (0,0) (0,1) (1,0) (1,1).
void buildSquare(double slot, double colour = 0xFFFFFF) {
  beginModel(slot);
  addModelVertex(0, 0, 0, 0, 0, colour);
  addModelVertex(0, 1, 0, 0, 1, colour);
  addModelVertex(1, 0, 0, 1, 0, colour);
  addModelVertex(1, 1, 0, 1, 1, 0x0000FF);
  endModel();
}

TEST_F(ModelCommandsTest, BuildsAStripAndReadsItBack) {
  buildSquare(12);
  EXPECT_EQ(modelSlot(12).loaded, 1);
  EXPECT_EQ(getTriangleCount(12), 2.0);
  BasicArray triangle;
  getTriangle(12, 0, 3, triangle);  // the second triangle: (P3, P2, P4)
  EXPECT_EQ(triangle.size1, 3);
  EXPECT_EQ(triangle.size2, 6);
  EXPECT_NEAR(row(triangle, 0)[0], 1.0, 1 / 255.0);  // the top of a range may land a step below
  EXPECT_EQ(row(triangle, 0)[1], 0.0);
  EXPECT_NEAR(row(triangle, 1)[1], 1.0, 1 / 255.0);
  // x, y, z, u, v as drawn (the stored v negated), colour.
  std::array<double, 6> last = row(triangle, 2);
  EXPECT_NEAR(last[0], 1.0, 1 / 255.0);
  EXPECT_EQ(last[3], 1.0);
  EXPECT_EQ(last[4], -1.0);
  EXPECT_EQ(last[5], 255.0);
}

TEST_F(ModelCommandsTest, ColourCodesAndNewStripsRestartAssembly) {
  beginModel(1);
  addModelVertex(0, 0, 0, 0, 0, 1);
  addModelVertex(1, 0, 0, 0, 0, 1);  // two vertices of a strip: no triangle yet
  newModelStrip();
  for (int i = 0; i < 4; ++i) addModelVertex(i, i % 2, 0, 0, 0, 2);  // a strip: 2 triangles
  addModelVertex(0, 0, 0, 0, 0, -3);                                 // a fan marker
  for (int i = 0; i < 5; ++i) addModelVertex(i, i * i, 1, 0, 0, 3);  // a fan: 3 triangles
  addModelVertex(0, 0, 0, 0, 0, -1);                                 // independent triangles
  for (int i = 0; i < 7; ++i) addModelVertex(i, 0, 2, 0, 0, 4);      // 2 triangles, one left over
  endModel();
  EXPECT_EQ(getTriangleCount(1), 7.0);
}

TEST_F(ModelCommandsTest, TooFewVerticesLeaveAnEmptyLoadedModel) {
  beginModel(2);
  addModelVertex(1, 2, 3, 0, 0, 0);  // with the first strip marker: two input vertices
  endModel();
  EXPECT_EQ(modelSlot(2).loaded, 1);
  ASSERT_EQ(modelSlot(2).parts.size(), 1u);
  EXPECT_TRUE(modelSlot(2).parts[0].frames.empty());
  EXPECT_EQ(getTriangleCount(2), 0.0);
  BasicArray triangle;
  getTriangle(2, 0, 0, triangle);
  EXPECT_EQ(row(triangle, 0), (std::array<double, 6>{}));
}

TEST_F(ModelCommandsTest, SmoothingModeDecidesTheNormals) {
  struct Case {
    double mode;
    uint8_t firstNormal;  // of the square's first corner
  };
  float outward[3] = {0, 0, 1};  // the square's strip winds clockwise seen from +z
  uint8_t flat = nearestNormalIndex(outward);
  const Case cases[] = {{0, 0},
                        {1, flat},
                        {2, flat},
                        {4, flat},
                        {-1, 0},
                        {5.9, flat},
                        {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    setSmoothingMode(c.mode);
    buildSquare(3);
    const MeshObjectX& part = modelSlot(3).parts[0];
    EXPECT_EQ(part.frames[0].packed[1].normalIndex, c.firstNormal) << c.mode;
    EXPECT_EQ(part.normalsValid, c.firstNormal != 0 ? 1 : 0) << c.mode;
  }
  setSmoothingMode(-4);
  EXPECT_EQ(smoothingMode(), -1);  // the remainder keeps the argument's sign
}

TEST_F(ModelCommandsTest, TrianglesAreCountedThroughEveryPart) {
  ModelSlot& slot = modelSlot(6);
  setPartCount(slot, 3);
  slot.parts[0] = testing::packedPart(testing::cubeMesh(true));          // 12 triangles
  slot.parts[2] = testing::packedPart(testing::twoFrameTriangleMesh());  // 1, in two frames
  for (MeshObjectX& part : slot.parts) part.build();
  EXPECT_EQ(getTriangleCount(6), 13.0);
  BasicArray triangle;
  getTriangle(6, 0, 36, triangle);  // the first vertex after the cube's 36
  EXPECT_EQ(row(triangle, 0)[5], 255.0);
  getTriangle(6, 1, 0, triangle);  // frame 1: only the last part has it
  EXPECT_NEAR(row(triangle, 0)[0], 1.0, 1e-6);
  EXPECT_NEAR(row(triangle, 0)[2], 3.0, 1e-6);

  const std::array<double, 3> outside[] = {
      {0, 37, 0},   // fewer than three vertices left in the part
      {0, 39, 0},   // past every list
      {2, 0, 0},    // a frame no part has
      {-1, 0, 0},   // a negative frame
      {0, -3, 0}};  // a negative index
  for (const auto& query : outside) {
    getTriangle(6, 0, 0, triangle);
    getTriangle(6, query[0], query[1], triangle);
    EXPECT_EQ(row(triangle, 0), (std::array<double, 6>{})) << query[0] << ", " << query[1];
  }
}

TEST_F(ModelCommandsTest, ClearingOrLoadingTheSlotEndsItsConstruction) {
  writeFile("model.txt", testing::dddaText(testing::twoFrameTriangleMesh()));
  beginModel(5);
  addModelVertex(0, 0, 0, 0, 0, 0);
  ASSERT_EQ(loadModel("model.txt", 5), 1.0);
  addModelVertex(1, 1, 1, 0, 0, 0);  // ignored: nothing is being built
  endModel();
  EXPECT_EQ(getTriangleCount(5), 1.0);
  EXPECT_EQ(slotUnderConstruction(), -1);

  beginModel(7);
  beginModel(8);  // the model in 7 is abandoned
  for (int i = 0; i < 3; ++i) addModelVertex(i, i * i, 0, 0, 0, 0);
  endModel();
  EXPECT_EQ(getTriangleCount(8), 1.0);
  EXPECT_EQ(modelSlot(7).loaded, 0);
}

TEST_F(ModelCommandsTest, UnresolvableNamesLeaveTheSlotAlone) {
  buildSquare(9);
  EXPECT_EQ(loadModel("no such model.ddd", 9), 0.0);
  EXPECT_EQ(loadModel("", 9), 0.0);
  EXPECT_EQ(getTriangleCount(9), 2.0);
}

TEST_F(ModelCommandsTest, SavesABuiltModel) {
  buildSquare(10);
  ASSERT_EQ(saveModel("square.ddd", 10), 1.0);
  ASSERT_EQ(loadModel("square.ddd", 11), 1.0);
  EXPECT_EQ(modelSlot(11).parts[0].frames[0].packed.size(), 5u);
  BasicArray a, b;
  for (int index = 0; index < 6; index += 3) {
    getTriangle(10, 0, index, a);
    getTriangle(11, 0, index, b);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(row(a, r), row(b, r));
  }
}

class CountingGraphics : public ModelGraphics {
 public:
  void releasePartObjects(uint32_t a, uint32_t b, uint32_t ramp) override {
    released.push_back({a, b, ramp});
  }
  void releaseTextures(const std::vector<uint32_t>& names) override {
    textures.insert(textures.end(), names.begin(), names.end());
  }
  uint32_t makeTexture(const char*, int32_t) override { return 0; }
  std::vector<std::array<uint32_t, 3>> released;
  std::vector<uint32_t> textures;
};

TEST_F(ModelCommandsTest, GlObjectsAreReleasedWhenStaleOrCleared) {
  CountingGraphics graphics;
  installModelGraphics(&graphics);
  setSmoothingMode(0);
  buildSquare(1);
  MeshObjectX& part = modelSlot(1).parts[0];
  part.bufferA = 1;
  part.bufferB = 2;
  part.rampTexture = 3;
  computeNormals(part, true, true, false);  // new normals: the buffers are stale, the ramp not
  EXPECT_EQ(graphics.released, (std::vector<std::array<uint32_t, 3>>{{1, 2, 0}}));
  EXPECT_EQ(part.rampTexture, 3u);
  modelSlot(2).textures = {7, 8};
  modelSlot(2).parts.resize(1);
  modelSlot(2).parts[0].bufferB = 4;
  beginModel(1);  // clears the part in slot 1
  models::stop();
  EXPECT_EQ(graphics.released,
            (std::vector<std::array<uint32_t, 3>>{{1, 2, 0}, {0, 0, 3}, {0, 4, 0}}));
  EXPECT_EQ(graphics.textures, (std::vector<uint32_t>{7, 8}));
  EXPECT_TRUE(modelSlot(2).parts.empty());
  EXPECT_EQ(slotUnderConstruction(), -1);
}

TEST(ModelCommandsDeathTest, SlotsOutsideTheTableAreError7) {
  const std::function<void()> commands[] = {
      [] { loadModel("x", 4096); },
      [] { saveModel("x", -1); },
      [] { beginModel(4096); },
      [] { getTriangleCount(1e12); },
      [] {
        BasicArray array;
        getTriangle(-0.5 - 4096, 0, 0, array);
      },
  };
  for (const auto& command : commands) {
    EXPECT_EXIT(command(), ::testing::ExitedWithCode(7), "");
  }
}

}  // namespace
}  // namespace kestrum
