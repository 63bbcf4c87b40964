// The text writer as the inverse of the import: a packed model written as text and imported
// again packs into the same bytes, and the text reads back as the model it was written from.
#include "models/ddda_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model_fixtures_support.h"
#include "models/ddd_format.h"
#include "models/ddda_reader.h"
#include "models/mesh_decoding.h"
#include "models/model_slots.h"
#include "models/models_commands.h"

namespace kestrum {
namespace {

using testing::TestMesh;

MeshObjectX reimported(const MeshObject& mesh) {
  std::string text = writeDddaText(importedModelFromMesh(mesh));
  ImportedModel model;
  EXPECT_EQ(readDddaBytes(model, text.data(), text.size()), DddaRead::ok);
  MeshObjectX again;
  packImportedModel(again, model);
  return again;
}

// A grid far from the origin with jittered heights and colours per quad, in three frames.
TestMesh awkwardMesh(uint32_t seed) {
  TestMesh mesh = testing::gridMesh(6);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> jitter(-0.37f, 0.37f);
  for (auto& p : mesh.frames[0]) p = {p[0] * 0.013f + 1021.5f, jitter(random), p[2] - 3e-3f};
  mesh.frames.push_back(mesh.frames[0]);
  mesh.frames.push_back(mesh.frames[0]);
  for (auto& p : mesh.frames[1]) p[1] = p[1] * 1e4f;
  for (auto& p : mesh.frames[2]) p = {p[2], -p[0], 0.5f};
  for (size_t f = 0; f < mesh.faces.size(); ++f) mesh.faces[f].colour = (f * 0x2F1B3u) & 0xFFFFFF;
  mesh.faces.push_back({{}, 0x00FF00});  // a face without corners
  return mesh;
}

// A triangle whose x range ends just above zero, where floats are too dense to search one by
// one for a top that gives back the scale.
TestMesh rangeAcrossZero() {
  TestMesh mesh;
  mesh.frames = {{{-25, 1000, -3}, {5e-6f, 1000, 0}, {0, 1, 1}}};
  mesh.faces.push_back({{0, 1, 2}, 0x123456});
  return mesh;
}

// A lowest y of -0, whose offset is +0: only -0 gives it back.
TestMesh negativeZeroLowest() {
  TestMesh mesh;
  mesh.frames = {{{0, -0.0f, 0}, {1, 0, 0}, {0, 1, 1}}};
  mesh.faces.push_back({{0, 1, 2}, 0xFFFFFF});
  return mesh;
}

TEST(DddaWriter, ImportedModelsComeBackByteForByte) {
  const TestMesh meshes[] = {
      testing::cubeMesh(true), testing::sphereMesh(300), testing::twoFrameTriangleMesh(),
      testing::uvQuadMesh(),   rangeAcrossZero(),        negativeZeroLowest(),
      awkwardMesh(1),          awkwardMesh(2),           awkwardMesh(3)};
  for (size_t i = 0; i < std::size(meshes); ++i) {
    MeshObjectX original = testing::packedPart(meshes[i]);
    MeshObjectX again = reimported(original);
    EXPECT_TRUE(samePackedForm(original, again)) << "mesh " << i;
    EXPECT_EQ(encodeDdd(original), encodeDdd(again)) << "mesh " << i;
  }
}

TEST(DddaWriter, TextReadsBackAsTheModelItWasWrittenFrom) {
  MeshObjectX part = testing::packedPart(awkwardMesh(4));
  ImportedModel model = importedModelFromMesh(part);
  std::string text = writeDddaText(model);
  ImportedModel read;
  ASSERT_EQ(readDddaBytes(read, text.data(), text.size()), DddaRead::ok);
  EXPECT_EQ(read.texU, model.texU);
  EXPECT_EQ(read.texV, model.texV);
  ASSERT_EQ(read.faces.size(), model.faces.size());
  for (size_t f = 0; f < read.faces.size(); ++f) {
    EXPECT_EQ(faceColour(read.faces[f]), faceColour(model.faces[f]));
    EXPECT_EQ(read.faces[f].cornerCount, model.faces[f].cornerCount);
  }
  ASSERT_EQ(read.frames.size(), 3u);
  for (size_t f = 0; f < 3; ++f) {
    ASSERT_EQ(read.frames[f].size(), model.frames[f].size());
    for (size_t v = 0; v < read.frames[f].size(); ++v) {
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(read.frames[f][v].position[axis], model.frames[f][v].position[axis]);
        EXPECT_EQ(read.frames[f][v].normal[axis], model.frames[f][v].normal[axis]);
      }
    }
  }
}

using DddaWriterTest = testing::ModelsTest;

TEST_F(DddaWriterTest, OtherModelsKeepTheirTriangles) {
  // A strip built in code is no fan model: it comes back as one face per triangle.
  beginModel(0);
  for (int i = 0; i < 6; ++i) addModelVertex(i, (i % 2) * 3.0, i * 0.5, i, 0.5, 0x102030 * i);
  endModel();
  const MeshObjectX& strip = modelSlot(0).parts[0];
  MeshObjectX again = reimported(strip);
  EXPECT_FALSE(samePackedForm(strip, again));
  again.build();
  const std::vector<MeshVertex>& a = strip.frames[0].triangles;
  const std::vector<MeshVertex>& b = again.frames[0].triangles;
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(a[i].position[axis], b[i].position[axis], 6.0f / 255);
    }
    EXPECT_EQ(a[i].u, b[i].u);
    EXPECT_EQ(a[i].v, b[i].v);
    EXPECT_EQ(b[i].colour, a[i - i % 3].colour);  // one colour per face: its first corner's
  }
}

}  // namespace
}  // namespace kestrum
