// Normals, tangents and binormals from geometry: flat and smooth on a cube wound both ways, a
// sphere, a texture-mapped quad, and when the work counts as done.
#include "models/mesh_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "model_fixtures_support.h"
#include "models/normal_table.h"

namespace kestrum {
namespace {

using testing::cubeMesh;
using testing::packedPart;

uint8_t indexOf(float x, float y, float z) {
  float n[3] = {x, y, z};
  normaliseDirection(n);
  return nearestNormalIndex(n);
}

TEST(MeshNormals, FlatNormalsFollowTheWinding) {
  // Clockwise faces (seen from outside) face outward; counter-clockwise ones inward.
  for (bool clockwise : {true, false}) {
    MeshObjectX part = packedPart(cubeMesh(clockwise));
    ASSERT_TRUE(computeNormals(part, true, false, false));
    float sign = clockwise ? 1.0f : -1.0f;
    ASSERT_EQ(part.frames[0].triangles.size(), 36u);
    for (size_t t = 0; t < 12; ++t) {
      const MeshVertex* corner = &part.frames[0].triangles[3 * t];
      // The face's normal is the axis on which all three corners agree.
      float expected[3] = {0, 0, 0};
      for (int axis = 0; axis < 3; ++axis) {
        if (corner[0].position[axis] == corner[1].position[axis] &&
            corner[1].position[axis] == corner[2].position[axis]) {
          expected[axis] = sign * corner[0].position[axis];
        }
      }
      uint8_t want = indexOf(expected[0], expected[1], expected[2]);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(corner[c].normal[0], kNormalTable[want].x) << "clockwise " << clockwise;
        EXPECT_EQ(corner[c].normal[1], kNormalTable[want].y);
        EXPECT_EQ(corner[c].normal[2], kNormalTable[want].z);
      }
    }
    EXPECT_EQ(part.normalsValid, 1);
  }
}

TEST(MeshNormals, SmoothNormalsAreSharedByPositionAndPointOutOfTheCorner) {
  MeshObjectX part = packedPart(cubeMesh(true));
  ASSERT_TRUE(computeNormals(part, true, true, false));
  std::map<std::tuple<int, int, int>, uint8_t> byPosition;
  for (const PackedVertex& record : part.frames[0].packed) {
    if (isPrimitiveCode(part.colours[record.colourIndex])) continue;
    auto key = std::make_tuple(record.x, record.y, record.z);
    auto [at, added] = byPosition.emplace(key, record.normalIndex);
    EXPECT_EQ(at->second, record.normalIndex) << "records at one corner share a normal";
  }
  EXPECT_EQ(byPosition.size(), 8u);
  for (const MeshVertex& vertex : part.frames[0].triangles) {
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GT(vertex.normal[axis] * vertex.position[axis], 0.0f);
    }
  }
}

TEST(MeshNormals, SmoothSphereNormalsAreRadial) {
  MeshObjectX part = packedPart(testing::sphereMesh(800));
  ASSERT_TRUE(computeNormals(part, true, true, false));
  for (const MeshVertex& vertex : part.frames[0].triangles) {
    float length = std::sqrt(vertex.position[0] * vertex.position[0] +
                             vertex.position[1] * vertex.position[1] +
                             vertex.position[2] * vertex.position[2]);
    float cosine = (vertex.normal[0] * vertex.position[0] + vertex.normal[1] * vertex.position[1] +
                    vertex.normal[2] * vertex.position[2]) /
                   length;
    EXPECT_GT(cosine, 0.96f);  // within the table's spacing (about 16 degrees)
  }
}

TEST(MeshNormals, TangentsFollowTheTextureDirections) {
  MeshObjectX part = packedPart(testing::uvQuadMesh());
  ASSERT_TRUE(computeNormals(part, true, false, true));
  for (const MeshVertex& vertex : part.frames[0].triangles) {
    EXPECT_EQ(vertex.normal[2], 1.0f);    // faces +z
    EXPECT_EQ(vertex.tangent[0], 1.0f);   // u grows along x
    EXPECT_EQ(vertex.binormal[1], 1.0f);  // v grows along y
  }
  for (const PackedVertex& record : part.frames[0].packed) {
    EXPECT_EQ(record.tangentIndex, 52);  // markers take the first shared vertex's indices
    EXPECT_EQ(record.binormalIndex, 32);
  }
  EXPECT_EQ(part.tangentsValid, 1);
}

TEST(MeshNormals, WorkAlreadyDoneIsDropped) {
  MeshObjectX part = packedPart(testing::uvQuadMesh());
  ASSERT_TRUE(computeNormals(part, true, false, false));
  part.frames[0].packed[1].normalIndex = 7;  // final normals are left alone from now on
  EXPECT_FALSE(computeNormals(part, true, true, false));
  EXPECT_EQ(part.frames[0].packed[1].normalIndex, 7);
  EXPECT_TRUE(computeNormals(part, true, false, true));  // tangents were still to do
  EXPECT_EQ(part.frames[0].packed[1].normalIndex, 7);
  EXPECT_EQ(part.frames[0].packed[1].tangentIndex, 52);
  part.frames[0].packed[1].tangentIndex = 9;
  EXPECT_FALSE(computeNormals(part, false, false, true));
  EXPECT_EQ(part.frames[0].packed[1].tangentIndex, 9);
}

TEST(MeshNormals, MarkersOnlyOrNoFramesDoNothing) {
  MeshObjectX empty;
  EXPECT_FALSE(computeNormals(empty, true, true, true));
  MeshObjectX markers;
  markers.colours = {kStripCode};
  markers.frames.resize(1);
  markers.frames[0].packed.resize(3);
  EXPECT_FALSE(computeNormals(markers, true, true, true));
  EXPECT_EQ(markers.normalsValid, 0);
  EXPECT_EQ(markers.tangentsValid, 0);
}

TEST(MeshNormals, EveryFrameGetsItsOwnNormals) {
  testing::TestMesh mesh = testing::twoFrameTriangleMesh();
  // Turn frame 1's triangle over: its normal points the other way.
  std::swap(mesh.frames[1][1], mesh.frames[1][2]);
  MeshObjectX part = packedPart(mesh);
  ASSERT_TRUE(computeNormals(part, true, false, false));
  EXPECT_EQ(part.frames[0].triangles[0].normal[2], -part.frames[1].triangles[0].normal[2]);
  EXPECT_NE(part.frames[0].triangles[0].normal[2], 0.0f);
}

}  // namespace
}  // namespace kestrum
