// The text model file: a hand-written file with comments and normals, the number reading, the
// counts that may be missing, and the texts it refuses (one per row).
#include "models/ddda_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "model_fixtures_support.h"
#include "models/mesh_loading.h"
#include "models/model_slots.h"
#include "models/models_commands.h"

namespace kestrum {
namespace {

// The text is written the way a person might write it: comments after '#', one comment glued to a
// token, a tab, a CRLF ending and runs of spaces. Version 1.1 adds a normal after each position.
// The texture list has 4 pairs, the face has colour 255 128 0 and four corners given as vertex and
// texture index pairs, and one frame of four vertices follows.
const char* const kQuadWithNormals =
    "# a square, seen from +z, in orange\n"
    "DDDA 1.1   # vertices carry normals\n"
    "4\t0 0  1 0  1 1  0 1\r\n"
    "1\n"
    "255 128 0 4   0 0  1 1  2 2  3 3\n"
    "1\n"
    "4\n"
    "0 0 0  0 0 2\n"
    "1 0 0  0 0 2\n"
    "1 1 0  0 0 2\n"
    "0 1 0  0 0 2# a comment right after a token\n";

using DddaReaderTest = testing::ModelsTest;

TEST_F(DddaReaderTest, ReadsAHandWrittenFile) {
  ImportedModel model;
  // readDddaBytes fills the imported model without packing it; the load through loadModel below
  // packs the same text into a part.
  ASSERT_EQ(readDddaBytes(model, kQuadWithNormals, std::strlen(kQuadWithNormals)), DddaRead::ok);
  EXPECT_EQ(model.texU, (std::vector<float>{0, 1, 1, 0}));
  EXPECT_EQ(model.texV, (std::vector<float>{0, 0, 1, 1}));
  ASSERT_EQ(model.faces.size(), 1u);
  // Red 255 lands in the lowest byte, green 128 in the next and blue 0 above them, giving
  // 0x0080FF.
  EXPECT_EQ(faceColour(model.faces[0]), 0x0080FFu);
  EXPECT_EQ(model.faces[0].cornerCount, 4u);
  EXPECT_EQ(model.corners[3].vertex, 3);
  ASSERT_EQ(model.frames.size(), 1u);
  EXPECT_EQ(model.frames[0][3].position[1], 1.0f);
  // The normal is kept as written, with length 2; it is normalised only when the model is packed,
  // as the triangle check below shows.
  EXPECT_EQ(model.frames[0][3].normal[2], 2.0f);

  writeFile("quad.txt", std::string(kQuadWithNormals));
  // Loaded into slot 1 from a file, the same text becomes one packed part.
  ASSERT_EQ(loadModel("quad.txt", 1), 1.0);
  EXPECT_EQ(getTriangleCount(1), 2.0);  // a quad is a fan of two triangles
  const MeshObjectX& part = modelSlot(1).parts[0];
  EXPECT_EQ(part.colours, (std::vector<uint32_t>{kFanCode, 0x0080FF}));
  // The binary file's normalsValid reads 1, but the packed text model reads 0.
  EXPECT_EQ(part.normalsValid, 0);
  const std::vector<MeshVertex>& triangles = part.frames[0].triangles;
  EXPECT_EQ(triangles[5].position[0], 0.0f);  // (0, 2, 3): the second fan triangle ends at 3
  EXPECT_NEAR(triangles[5].position[1], 1.0f, 1 / 255.0f);  // the top may land a step below
  EXPECT_EQ(triangles[5].normal[2], 1.0f);  // normalised, then the nearest table entry
  EXPECT_EQ(triangles[5].v, -1.0f);
  EXPECT_FLOAT_EQ(triangles[5].green, 128 / 255.0f);
}

// memcmp compares the bits, so a -0 against a 0, or different NaN bits, count as a mismatch where
// == would let them pass. The tokens cover signs, hex, exponents without digits, overflow,
// underflow and trailing characters.
TEST(DddaNumbers, ReadAsTextToNumberReadsThem) {
  const char* const tokens[] = {"1",    "-2.5",  "+3",    ".5",       "5.",     "1e3",   "1E-2",
                                "1e",   "1e+",   "0x10",  "-0x1",     "abc",    "",      "inf",
                                "nan",  "-",     "1e400", "-1e400",   "1e-400", "12abc", "\v7",
                                "00x5", "1.5.2", "--1",   "4.9e-324", "0.1",    "-0",    "7e-0x"};
  for (const char* token : tokens) {
    double expected = textToNumber(token);
    double read = dddaNumber(token, std::strlen(token));
    EXPECT_EQ(std::memcmp(&expected, &read, sizeof(double)), 0) << "'" << token << "'";
  }
}

// A header with nothing after it, or with counts cut off, reads as an empty model. A negative
// count and 3e9, which is past the signed 32-bit range, read the same way, while 2000000000 among
// the refusals is malformed.
TEST(DddaReader, MissingTopLevelCountsReadZero) {
  const std::string texts[] = {"DDDA",         "DDDA 1.0",        "DDDA 1.0 0",
                               "DDDA 1.0 0 0", "DDDA 1.0 -3 0 0", "DDDA 1.0 3e9 0 0"};
  for (const std::string& text : texts) {
    ImportedModel model;
    EXPECT_EQ(readDddaBytes(model, text.data(), text.size()), DddaRead::ok) << text;
    EXPECT_TRUE(model.frames.empty() && model.faces.empty() && model.texU.empty()) << text;
  }
}

TEST(DddaReader, CornersOfAFileWithoutTextureCoordinatesGetZero) {
  // No texture coordinates are listed, yet the corners name texture indexes 99, -5 and 7. With an
  // empty list these indexes are not checked, and every vertex gets u and v of zero.
  const std::string text = "DDDA 1.0 0  1 9 9 9 3 0 99 1 -5 2 7  1 3  0 0 0 1 0 0 0 1 0";
  ImportedModel model;
  ASSERT_EQ(readDddaBytes(model, text.data(), text.size()), DddaRead::ok);
  MeshObjectX part;
  packImportedModel(part, model);
  // packImportedModel turns the imported faces into a part, and build then fills its triangle
  // list.
  part.build();
  for (const MeshVertex& vertex : part.frames[0].triangles) {
    EXPECT_EQ(vertex.u, 0.0f);
    EXPECT_EQ(vertex.v, 0.0f);
  }
}

struct TextRefusal {
  const char* name;
  std::string text;
  DddaRead result;
};

// The result is a valid one-triangle file, with three texture pairs and one frame of three
// vertices, wrapped around the given face text. Each case therefore differs from an accepted file
// only in the face: its colour, the corner count 3, then vertex and texture index pairs.
std::string triangleWith(const std::string& face) {
  return "DDDA 1.0 3 0 0 1 0 0 1 1 " + face + " 1 3 0 0 0 1 0 0 0 1 0";
}

TEST_F(DddaReaderTest, RefusesHostileTexts) {
  // A face of 20000 corners fans into 19998 triangles, which is 59994 vertices per frame. Over
  // 30000 one-vertex frames that comes to about 1.8 billion vertices, from a text a few hundred
  // kilobytes long.
  std::string hugeAnimation = "DDDA 1.0 0 1 1 1 1 20000";
  for (int i = 0; i < 20000; ++i) hugeAnimation += " 0 0";
  hugeAnimation += " 30000";
  for (int i = 0; i < 30000; ++i) hugeAnimation += " 1 0 0 0";
  // A token of 1024 characters is refused, while the 1023-character token at the end is read,
  // which puts the limit at 1023.
  const TextRefusal cases[] = {
      {"another first token", "DDDAX 1.0", DddaRead::notDdda},
      {"the letters in another case", "ddda 1.0", DddaRead::notDdda},
      {"an empty text", "", DddaRead::notDdda},
      {"a version above 1.1", "DDDA 1.2", DddaRead::versionTooHigh},
      {"a version just above 1.1", "DDDA 1.1000001", DddaRead::versionTooHigh},
      {"a token of 1024 characters", "DDDA 1.0 " + std::string(1024, '0'), DddaRead::malformed},
      {"a count far past the text", "DDDA 1.0 2000000000 0.5 0.5 1", DddaRead::malformed},
      {"a face cut short", "DDDA 1.0 0 1 255 255", DddaRead::malformed},
      {"a frame cut short", "DDDA 1.0 0 0 2 1 0 0 0 1 0 0", DddaRead::malformed},
      {"a vertex index past the frame", triangleWith("255 0 0 3 0 0 1 1 3 2"), DddaRead::malformed},
      {"a negative vertex index", triangleWith("255 0 0 3 0 0 1 1 -1 2"), DddaRead::malformed},
      {"a vertex index past 32 bits", triangleWith("255 0 0 3 0 0 1 1 3e9 2"), DddaRead::malformed},
      {"a texture index past the list", triangleWith("255 0 0 3 0 0 1 1 2 3"), DddaRead::malformed},
      {"a negative texture index", triangleWith("255 0 0 3 0 -1 1 1 2 2"), DddaRead::malformed},
      {"a colour of 256", triangleWith("256 0 0 3 0 0 1 1 2 2"), DddaRead::malformed},
      {"a negative colour", triangleWith("0 -1 0 3 0 0 1 1 2 2"), DddaRead::malformed},
      {"an infinite colour", triangleWith("0 0 1e39 3 0 0 1 1 2 2"), DddaRead::malformed},
      {"an infinite count", "DDDA 1.0 1e39", DddaRead::malformed},
      {"an infinite position", "DDDA 1.0 0 0 1 1 1e39 0 0", DddaRead::malformed},
      {"an infinite texture coordinate", "DDDA 1.0 1 0 -1e39", DddaRead::malformed},
      {"a short text that asks for a huge model", hugeAnimation, DddaRead::malformed},
  };
  for (const TextRefusal& c : cases) {
    ImportedModel model;
    EXPECT_EQ(readDddaBytes(model, c.text.data(), c.text.size()), c.result) << c.name;
    // A refused text leaves the imported model empty.
    EXPECT_TRUE(model.frames.empty() && model.faces.empty() && model.corners.empty()) << c.name;
    // Each case is also loaded from a file, with the log cleared first so that its two lines
    // belong to this case alone.
    std::filesystem::remove(folder / "ErrorLog.txt");
    writeFile("bad.txt", c.text);
    EXPECT_EQ(loadModel("bad.txt", 9), 0.0) << c.name;
    EXPECT_TRUE(modelSlot(9).parts.empty()) << c.name;
    std::vector<std::string> log = errorLog();
    ASSERT_EQ(log.size(), 2u) << c.name;
    EXPECT_EQ(log[0], kReadErrorLine);
  }
  // 1022 zeros followed by a 1 make a 1023-character token that reads as the count 1, and one
  // texture pair follows it.
  const std::string longest = "DDDA 1.0 " + std::string(1022, '0') + "1 0.5 0.5";
  ImportedModel model;
  EXPECT_EQ(readDddaBytes(model, longest.data(), longest.size()), DddaRead::ok);
  EXPECT_EQ(model.texU.size(), 1u);
}

}  // namespace
}  // namespace kestrum
