// The OBJ import: a textured cube becomes 12 triangles with its texture coordinates, faces turn
// to the runtime's front, materials colour faces, and frames must share the first file's faces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "models/imported_model.h"
#include "obj_import.h"

namespace kestrum::tools {
namespace {

const char* const kCube =
    "mtllib cube.mtl\n"
    "v -1 -1 -1\nv -1 -1 1\nv -1 1 -1\nv -1 1 1\nv 1 -1 -1\nv 1 -1 1\nv 1 1 -1\nv 1 1 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl red\n"
    "f 5/1 7/2 8/3 6/4\n"
    "usemtl plain\n"
    "f 1/1 2/2 4/3 3/4\nf 3/1 4/2 8/3 7/4\nf 1/1 5/2 6/3 2/4\nf 2/1 6/2 8/3 4/4\nf 1/1 3/2 7/3 "
    "5/4\n";

class ObjImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("kestrum_obj_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    write("cube.obj", kCube);
    write("cube.mtl", "newmtl red\nKd 1 0 0\nnewmtl plain\nKd 1 1 1\n");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  }

  std::filesystem::path folder;
};

TEST_F(ObjImportTest, ACubeBecomesTwelveTrianglesWithItsTextureCoordinates) {
  ObjImport import;
  std::string error;
  ASSERT_TRUE(importObjFrames({(folder / "cube.obj").string()}, false, import, error)) << error;
  EXPECT_FALSE(import.hasNormals);
  EXPECT_EQ(import.model.faces.size(), 6u);
  EXPECT_EQ(import.model.frames[0].size(), 8u);
  EXPECT_EQ(faceColour(import.model.faces[0]), 0x0000FFu);  // red
  EXPECT_EQ(faceColour(import.model.faces[1]), 0xFFFFFFu);

  giveComputedNormals(import.model, false);
  MeshObjectX mesh;
  packImportedModel(mesh, import.model);
  mesh.build();
  const std::vector<MeshVertex>& triangles = mesh.frames[0].triangles;
  ASSERT_EQ(triangles.size(), 36u);
  // The first face, turned over: corners 5/1 6/4 8/3 7/2, the first fan triangle 5 6 8.
  const float uv[3][2] = {{0, 0}, {0, 1}, {1, 1}};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(triangles[c].u, uv[c][0]) << c;
    EXPECT_EQ(triangles[c].v, uv[c][1]) << c;  // as drawn: the OBJ's v
  }
  for (size_t t = 0; t < 12; ++t) {  // every computed face normal points out of the cube
    const MeshVertex* corner = &triangles[3 * t];
    float outward = 0;
    for (int axis = 0; axis < 3; ++axis) {
      outward += corner[0].normal[axis] *
                 (corner[0].position[axis] + corner[1].position[axis] + corner[2].position[axis]);
    }
    EXPECT_GT(outward, 0.0f) << t;
  }

  ASSERT_TRUE(importObjFrames({(folder / "cube.obj").string()}, true, import, error));
  giveComputedNormals(import.model, true);
  MeshObjectX kept;
  packImportedModel(kept, import.model);
  kept.build();
  const MeshVertex& first = kept.frames[0].triangles[0];
  // The OBJ's own winding faces inward here: the smooth normal of corner (1, -1, -1) points
  // into the cube along all three axes.
  EXPECT_LT(first.normal[0], 0.0f);
  EXPECT_GT(first.normal[1], 0.0f);
  EXPECT_GT(first.normal[2], 0.0f);
}

TEST_F(ObjImportTest, FramesComeFromFilesWithTheSameFaces) {
  std::string moved = kCube;
  moved.replace(moved.find("v 1 1 1"), 7, "v 2 2 2");
  ObjImport import;
  std::string error;
  ASSERT_TRUE(importObjFrames({(folder / "cube.obj").string(), write("moved.obj", moved)}, false,
                              import, error))
      << error;
  ASSERT_EQ(import.model.frames.size(), 2u);
  EXPECT_EQ(import.model.frames[1][import.model.corners[2].vertex].position[0], 2.0f);

  const std::string fewer = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  EXPECT_FALSE(importObjFrames({(folder / "cube.obj").string(), write("fewer.obj", fewer)}, false,
                               import, error));
  EXPECT_NE(error.find("differ"), std::string::npos);
}

TEST_F(ObjImportTest, RefusesFilesItCannotUse) {
  ObjImport import;
  std::string error;
  EXPECT_FALSE(importObjFrames({(folder / "missing.obj").string()}, false, import, error));
  EXPECT_FALSE(importObjFrames({}, false, import, error));
  std::string past = write("past.obj", "v 0 0 0\nv 1 0 0\nvt 0 0\nf 1/1 2/1 9/1\n");
  EXPECT_FALSE(importObjFrames({past}, false, import, error));
  EXPECT_NE(error.find("not there"), std::string::npos);
}

// A face of 256 corners or more would come back with a wrapped count and shift every later
// face; it is refused rather than imported scrambled.
TEST_F(ObjImportTest, RefusesAFaceOfMoreThan255Corners) {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    double angle = 6.283185307179586 * i / 256;
    text += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
  }
  text += "f";
  for (int i = 1; i <= 256; ++i) text += " " + std::to_string(i);
  text += "\nf 1 2 3\n";
  ObjImport import;
  std::string error;
  EXPECT_FALSE(importObjFrames({write("disc.obj", text)}, false, import, error));
  EXPECT_NE(error.find("more than 255 corners"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrum::tools
