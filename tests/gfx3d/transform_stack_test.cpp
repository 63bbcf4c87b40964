// The transform stack without GL: the order in which a level's matrices, position, rotations
// and scale act on a vertex and how levels nest, the per-level limits, and what the game's
// commands put on the current level (positions and scales forget rotations, only a 16-number
// array becomes a matrix, a text array is never read).
#include "gfx3d/transform_stack.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/basic_array.h"
#include "engine/engine_state.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/varizevu3d.h"

namespace kestrum {
namespace {

std::array<double, 3> apply(const Matrix4d& m, double x, double y, double z) {
  std::array<double, 4> r = transformVector(m, {x, y, z, 1.0});
  return {r[0], r[1], r[2]};
}

void expectPoint(const std::array<double, 3>& actual, double x, double y, double z) {
  EXPECT_NEAR(actual[0], x, 1e-5);
  EXPECT_NEAR(actual[1], y, 1e-5);
  EXPECT_NEAR(actual[2], z, 1e-5);
}

TransformLevel freshLevel() {
  TransformLevel level{};
  resetLevel(level);
  return level;
}

TEST(TransformStack, AVertexIsScaledTurnedInOrderMovedThenCarriedByTheLevelBelow) {
  TransformLevel levels[kTransformLevelCount];
  for (TransformLevel& level : levels) level = freshLevel();
  // Level 0: an extra matrix that moves by (0, 0, -50), position (10, 0, 0).
  float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -50, 1};
  ASSERT_TRUE(appendMatrix(levels[0], lift));
  levels[0].position[0] = 10;
  // Level 1: scale 2, then 90 degrees about z (first), then 90 degrees about x, at (0, 5, 0).
  levels[1].scale[0] = levels[1].scale[1] = levels[1].scale[2] = 2;
  ASSERT_TRUE(appendRotation(levels[1], 90, 0, 0, 1));
  ASSERT_TRUE(appendRotation(levels[1], 90, 1, 0, 0));
  levels[1].position[1] = 5;

  // (1, 0, 0): scaled (2, 0, 0); about z (0, 2, 0); about x (0, 0, 2); moved (0, 5, 2); level
  // 0 moves it to (10, 5, 2), the extra matrix to (10, 5, -48).
  expectPoint(apply(composeTransformStack(levels, 1), 1, 0, 0), 10, 5, -48);
  // Only level 0: (1, 0, 0) moved to (11, 0, 0) and then to (11, 0, -50).
  expectPoint(apply(composeTransformStack(levels, 0), 1, 0, 0), 11, 0, -50);
  // The other rotation order gives another point: the order added is the order applied.
  std::swap(levels[1].rotations[0], levels[1].rotations[1]);
  // (2, 0, 0) about x stays (2, 0, 0); about z (0, 2, 0); moved (0, 7, 0), (10, 7, -50).
  expectPoint(apply(composeTransformStack(levels, 1), 1, 0, 0), 10, 7, -50);
}

TEST(TransformStack, LevelsHoldAtMost16RotationsAnd16Matrices) {
  TransformLevel level = freshLevel();
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < kLevelRotationCount; ++i) EXPECT_TRUE(appendRotation(level, 1, 0, 1, 0));
  EXPECT_FALSE(appendRotation(level, 1, 0, 1, 0));
  for (int i = 0; i < kLevelMatrixCount; ++i) EXPECT_TRUE(appendMatrix(level, identity));
  EXPECT_FALSE(appendMatrix(level, identity));
  EXPECT_EQ(level.rotationCount, 16);
  EXPECT_EQ(level.matrixCount, 16);
  // Sixteen turns of one degree about y.
  expectPoint(apply(levelMatrix(level), 1, 0, 0), std::cos(16 * M_PI / 180), 0,
              -std::sin(16 * M_PI / 180));
}

TEST(TransformStack, AZeroAxisTurnsNothing) {
  TransformLevel level = freshLevel();
  ASSERT_TRUE(appendRotation(level, 45, 0, 0, 0));
  expectPoint(apply(levelMatrix(level), 1, 2, 3), 1, 2, 3);
}

// The commands on an engine of this test's own: the level data needs no GL.
class TransformCommands : public ::testing::Test {
 protected:
  void SetUp() override { engine.engine3D = &engine3D_; }
  void TearDown() override { engine.engine3D = nullptr; }
  TransformLevel& base() { return engine3D_.levels[0]; }
  Varizevu3D engine3D_{nullptr};
};

TEST_F(TransformCommands, PositionAndScaleForgetTheLevelsRotationsAndMatrices) {
  BasicArray matrix;
  fillFromList(matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1});
  addRotation(30, 0, 1, 0);
  EXPECT_EQ(addMatrix(matrix), 0.0);
  setPosition(1, 2, 3);
  EXPECT_EQ(base().rotationCount, 0);
  EXPECT_EQ(base().matrixCount, 0);
  EXPECT_EQ(base().position[2], 3.0f);
  addRotation(30, 0, 1, 0);
  setScale(4, 5, 6);
  EXPECT_EQ(base().rotationCount, 0);
  EXPECT_EQ(base().scale[1], 5.0f);
  EXPECT_EQ(base().position[0], 1.0f) << "the scale keeps the position";
}

TEST_F(TransformCommands, OnlyAOneDimensionalArrayOf16NumbersIsTaken) {
  struct Case {
    const char* name;
    double size1;
    double size2;
    double answer;
    int matrices;
  };
  const Case cases[] = {
      {"16 in one dimension", 16, 0, 0, 1},
      {"15", 15, 0, 15, 0},
      {"17", 17, 0, 17, 0},
      {"4 x 4", 4, 4, 4, 0},
      {"16 x 1", 16, 1, 16, 0},
      {"not dimensioned", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base() = TransformLevel{};
    resetLevel(base());
    BasicArray array;
    if (c.size1 > 0) dimension(array, c.size1, c.size2);
    EXPECT_EQ(addMatrix(array), c.answer);
    EXPECT_EQ(base().matrixCount, c.matrices);
  }
  // The numbers are copied in order, as columns.
  BasicArray matrix;
  fillFromList(matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1});
  base() = TransformLevel{};
  resetLevel(base());
  addMatrix(matrix);
  EXPECT_EQ(base().matrices[0][12], 7.0f);
  EXPECT_EQ(base().matrices[0][14], 9.0f);
}

TEST_F(TransformCommands, ATextArrayIsNeverReadAsNumbers) {
  BasicStringArray text;
  dimension(text, 16);
  elementAt(text, 0) = BasicString("not a number");
  EXPECT_EQ(addMatrix(text), 16.0);
  EXPECT_EQ(base().matrixCount, 0);
}

TEST(TransformCommandsWithoutEngine, DoNothing) {
  ASSERT_EQ(engine.engine3D, nullptr);
  BasicArray matrix;
  dimension(matrix, 16);
  setPosition(1, 2, 3);
  addRotation(1, 2, 3, 4);
  EXPECT_EQ(addMatrix(matrix), 0.0);
  double x = 5;
  double y = 6;
  double z = 7;
  worldToScreen(1, 2, 3, x, y, z);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(createShader(0, BasicString("a"), BasicString("b")), 0.0);
}

}  // namespace
}  // namespace kestrum
