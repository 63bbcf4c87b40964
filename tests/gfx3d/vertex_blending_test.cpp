// The working vertices of a drawn part: a blend moves positions and normals only, the texture
// offset is added once however often a part is drawn, and frames of unequal length are read
// only as far as they go.
#include "gfx3d/vertex_blending.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx3d/model_drawing.h"

namespace kestrum {
namespace {

// Every field besides position and normal gets a distinct non-zero value, so a test can tell
// whether the blend copied it from frame F, and y is twice x, so the blend of x also predicts y.
MeshVertex vertexAt(float x, float u, uint32_t colour) {
  MeshVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = 2 * x;
  vertex.normal[2] = 1;
  vertex.u = u;
  vertex.v = -u;
  vertex.tangent[0] = 1;
  vertex.colour = colour;
  vertex.red = 0.5f;
  return vertex;
}

TEST(VertexBlending, ABlendMovesPositionsAndNormalsOnly) {
  std::vector<MeshVertex> from = {vertexAt(0, 0.1f, 7), vertexAt(4, 0.2f, 8)};
  std::vector<MeshVertex> to = {vertexAt(8, 0.9f, 9), vertexAt(-4, 0.8f, 9)};
  to[0].normal[2] = 0;
  to[0].normal[0] = 1;
  std::vector<MeshVertex> working;
  // At blend 0.25 vertex 0 moves from x 0 toward 8 to 2 and y from 0 toward 16 to 4, its normal
  // goes from (0,0,1) toward (1,0,0) to (0.25,0,0.75), and vertex 1 moves from 4 toward -4 to 2.
  blendWorkingVertices(from, to, 0.25f, 0, 0, working);
  ASSERT_EQ(working.size(), 2u);
  EXPECT_FLOAT_EQ(working[0].position[0], 2);
  EXPECT_FLOAT_EQ(working[0].position[1], 4);
  EXPECT_FLOAT_EQ(working[0].normal[0], 0.25f);
  EXPECT_FLOAT_EQ(working[0].normal[2], 0.75f);
  EXPECT_FLOAT_EQ(working[1].position[0], 2);
  // Everything else is frame F's.
  EXPECT_EQ(working[0].u, 0.1f);
  EXPECT_EQ(working[0].colour, 7u);
  EXPECT_EQ(working[1].colour, 8u);
  EXPECT_EQ(working[0].tangent[0], 1.0f);
  EXPECT_EQ(working[0].red, 0.5f);
}

TEST(VertexBlending, TheOffsetIsAddedOncePerDraw) {
  std::vector<MeshVertex> from = {vertexAt(0, 0.25f, 1), vertexAt(1, 0.5f, 1)};
  std::vector<MeshVertex> working;
  for (float blend : {0.0f, 0.5f}) {
    for (int draw = 0; draw < 3; ++draw) {
      // Each draw gives u 0.25 + 0.125 = 0.375 and v -0.5 - 0.5 = -1, so the offset is added to
      // the frame's values and never piles up in the list that is reused.
      blendWorkingVertices(from, from, blend, 0.125f, -0.5f, working);
      EXPECT_EQ(working[0].u, 0.375f) << "draw " << draw << ", blend " << blend;
      EXPECT_EQ(working[1].v, -1.0f) << "draw " << draw << ", blend " << blend;
    }
  }
}

TEST(VertexBlending, FramesOfUnequalLengthAreReadOnlyAsFarAsTheyGo) {
  std::vector<MeshVertex> from = {vertexAt(0, 0, 1), vertexAt(1, 0, 1), vertexAt(2, 0, 1)};
  std::vector<MeshVertex> shorter = {vertexAt(10, 0, 1)};
  std::vector<MeshVertex> working(12);
  // Vertex 0 blends halfway from 0 to 10, giving 5, while vertices 1 and 2 have no partner and
  // keep F's positions; the list of 12 shrinks to 3.
  blendWorkingVertices(from, shorter, 0.5f, 0, 0, working);
  ASSERT_EQ(working.size(), 3u) << "the working list takes F's length";
  EXPECT_FLOAT_EQ(working[0].position[0], 5);
  EXPECT_FLOAT_EQ(working[1].position[0], 1);
  EXPECT_FLOAT_EQ(working[2].position[0], 2);
  // An empty frame F leaves the list empty, whatever the other frame holds.
  blendWorkingVertices({}, from, 0.5f, 1, 1, working);
  EXPECT_TRUE(working.empty());
}

TEST(ModelDrawing, NormalsAreRenormalisedUnderAScaleOrABlend) {
  // A matrix that only turns and moves keeps normal lengths, but a blend, any scale (even a
  // uniform 0.5) or a shear asks for renormalising.
  EXPECT_FALSE(needsNormalisation(identityMatrix(), false));
  Matrix4d turnedAndMoved =
      multiplyMatrices(translationMatrix(5, -3, 100), rotationMatrix(37, 1, 2, 3));
  EXPECT_FALSE(needsNormalisation(turnedAndMoved, false));
  EXPECT_TRUE(needsNormalisation(turnedAndMoved, true)) << "blended normals are shorter";
  EXPECT_TRUE(needsNormalisation(multiplyMatrices(turnedAndMoved, scaleMatrix(1, 1, 2)), false));
  EXPECT_TRUE(needsNormalisation(scaleMatrix(0.5, 0.5, 0.5), false));
  Matrix4d sheared = identityMatrix();
  sheared[4] = 0.5;  // x += 0.5 y
  EXPECT_TRUE(needsNormalisation(sheared, false));
}

}  // namespace
}  // namespace kestrum
