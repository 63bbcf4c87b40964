// Fixtures for the model tests: model files written field by field from their layouts (never by
// the runtime's own writer), small procedural meshes, and a test base that gives each test a
// scratch folder as its current directory and temporary folder (so the error log is its own),
// empty model slots and no GL door.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/mesh_records.h"

namespace kestrum::testing {

// ---- .ddd files, field by field ----------------------------------------------------------

struct DddRecord {
  uint8_t x = 0, y = 0, z = 0;
  uint8_t normal = 0;
  uint8_t colour = 0;
};

struct DddFrame {
  float offset[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  std::vector<DddRecord> records;
  std::optional<int32_t> countField;  // written instead of records.size()
};

struct DddFile {
  uint32_t magic = 13021975;
  uint64_t versionBits = 0x3FF051EB851EB852;  // 1.02
  std::vector<uint32_t> colours;
  std::vector<std::array<float, 2>> texCoords;  // u, stored v
  std::vector<DddFrame> frames;
  // Written instead of the real counts when set.
  std::optional<int32_t> frameCountField, colourCountField, texCountField;
};

std::vector<uint8_t> dddBytes(const DddFile& file);

// ---- procedural meshes -------------------------------------------------------------------

// A polygon mesh with one vertex list per frame (the same faces in every frame).
struct TestMesh {
  struct Face {
    std::vector<int32_t> corners;  // vertex indices (also texture coordinate indices)
    uint32_t colour = 0xFFFFFF;
  };
  std::vector<std::vector<std::array<float, 3>>> frames;  // positions per frame
  std::vector<std::array<float, 2>> uvs;                  // per vertex, or empty
  std::vector<Face> faces;
};

// A cube of side 2 around the origin, quads seen clockwise from outside (or counter-clockwise).
TestMesh cubeMesh(bool clockwise);
// One quad in the plane z = 0 with u along x and v (as drawn) along y.
TestMesh uvQuadMesh();
// A sphere of radius 1 made of at least `triangles` triangles (latitude bands).
TestMesh sphereMesh(int32_t triangles);
// An n x n grid of quads in the plane y = 0.
TestMesh gridMesh(int32_t n);
// One triangle in two frames, the second moved by (1, 2, 3).
TestMesh twoFrameTriangleMesh();

// The mesh as a text model file (version 1.0, no normals), texture coordinates as written
// (the stored v).
std::string dddaText(const TestMesh& mesh);

// The mesh read from that text and packed, as a part (not built).
MeshObjectX packedPart(const TestMesh& mesh);

// ---- the test base -----------------------------------------------------------------------

class ModelsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The lines of this test's error log.
  std::vector<std::string> errorLog() const;
  void writeFile(const std::string& name, const std::string& bytes) const;
  void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> readFile(const std::string& name) const;

  std::filesystem::path folder;
  std::filesystem::path previous;
  std::string previousTemp;
  bool hadTemp = false;
};

// A 24-bit BMP of width x height pixels of one colour (red + green * 256 + blue * 65536).
std::vector<uint8_t> bmpBytes(int32_t width, int32_t height, uint32_t colour);

}  // namespace kestrum::testing
