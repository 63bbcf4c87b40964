// The binary model file: reading its fields, the files it refuses (one hostile file per row),
// and writing back exactly what was read.
#include "models/ddd_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model_fixtures_support.h"
#include "models/mesh_loading.h"
#include "models/model_slots.h"
#include "models/models_commands.h"

namespace kestrum {
namespace {

using testing::dddBytes;
using testing::DddFile;
using testing::DddFrame;

// Two frames of one fan (four records after the marker: two triangles), three colours, texture
// coordinates for every record.
DddFile twoFrameFan() {
  DddFile file;
  // Index 2 is the last valid colour index, so the refusal that sets a record's colour to 3 falls
  // just past the table; record 0 uses index 0, the kFanCode entry.
  file.colours = {kFanCode, 0x0000FF, kWhite};
  // Each record gets one texture pair, with u = 0.25k and v = -0.5k, so record 2 reads back as u
  // 0.5 and v -1.0. Cutting the table to four entries leaves record 4 without a pair, and that
  // file is refused.
  for (int k = 0; k < 5; ++k) file.texCoords.push_back({0.25f * k, -0.5f * k});
  for (int f = 0; f < 2; ++f) {
    DddFrame frame;
    // Frame 0 keeps a zero x offset while frame 1 moves by 1.5, so the two frames decode to
    // different positions.
    frame.offset[0] = 1.5f * f;
    frame.scale[1] = 0.5f;
    // Each record is x, y, z, normal index and colour index, as the reads of record 4 below show.
    // Record 4's normal index 161 is accepted, while 162 is refused.
    frame.records = {{0, 0, 0, 0, 0},
                     {0, 0, 0, 5, 1},
                     {255, 0, 0, 5, 1},
                     {255, 255, 0, 5, 2},
                     {0, 255, 9, 161, 2}};
    file.frames.push_back(frame);
  }
  return file;
}

using DddFormatTest = testing::ModelsTest;

TEST_F(DddFormatTest, ReadsEveryField) {
  std::vector<uint8_t> bytes = dddBytes(twoFrameFan());
  MeshObjectX mesh;
  ASSERT_EQ(readDddBytes(mesh, bytes.data(), bytes.size()), DddRead::ok);
  EXPECT_EQ(mesh.colours, (std::vector<uint32_t>{kFanCode, 0x0000FF, kWhite}));
  EXPECT_EQ(mesh.texU[2], 0.5f);
  EXPECT_EQ(mesh.texV[2], -1.0f);
  ASSERT_EQ(mesh.frames.size(), 2u);
  EXPECT_EQ(mesh.frames[1].offset[0], 1.5f);
  EXPECT_EQ(mesh.frames[1].scale[1], 0.5f);
  const PackedVertex& last = mesh.frames[1].packed[4];
  EXPECT_EQ(last.y, 255);
  EXPECT_EQ(last.z, 9);
  EXPECT_EQ(last.normalIndex, 161);
  EXPECT_EQ(last.colourIndex, 2);
  EXPECT_EQ(last.tangentIndex + last.binormalIndex, 0);
  EXPECT_EQ(mesh.normalsValid, 1);
  // The triangle lists checked below are filled by build from the packed records.
  mesh.build();
  // The four records after record 0 fan into two triangles, (1, 2, 3) and (1, 3, 4), which makes
  // six vertices per frame.
  ASSERT_EQ(mesh.frames[0].triangles.size(), 6u);
  // In frame 1, triangle vertex 1 is record 2, whose x is 255. Subtracting the frame's x offset of
  // 1.5 and multiplying by its x scale of 1 gives 253.5.
  EXPECT_EQ(mesh.frames[1].triangles[1].position[0], (255 - 1.5f) * 1.0f);
  EXPECT_EQ(mesh.frames[0].triangles[2].v, 1.5f);  // record 3's stored v, negated
}

// Each row is one refused file. spoil edits the description before it is encoded and cut edits the
// encoded bytes; either may be empty, and the loop applies only the ones that are set.
struct Refusal {
  const char* name;
  std::function<void(DddFile&)> spoil;
  std::function<void(std::vector<uint8_t>&)> cut;  // applied to the bytes afterwards
};

TEST_F(DddFormatTest, RefusesHostileFiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Refusal cases[] = {
      {"shorter than its header", nullptr, [](auto& b) { b.resize(20); }},
      {"cut inside a frame", nullptr, [](auto& b) { b.resize(b.size() - 1); }},
      {"negative frame count", [](DddFile& f) { f.frameCountField = -1; }, nullptr},
      {"frame count past the bytes", [](DddFile& f) { f.frameCountField = 3; }, nullptr},
      {"huge colour count", [](DddFile& f) { f.colourCountField = 0x7FFFFFFF; }, nullptr},
      {"negative colour count", [](DddFile& f) { f.colourCountField = -5; }, nullptr},
      {"huge texture count", [](DddFile& f) { f.texCountField = 1 << 30; }, nullptr},
      {"negative record count", [](DddFile& f) { f.frames[1].countField = -1; }, nullptr},
      {"record count past the bytes", [](DddFile& f) { f.frames[0].countField = 1 << 28; },
       nullptr},
      {"colour index past the table", [](DddFile& f) { f.frames[1].records[2].colour = 3; },
       nullptr},
      {"normal index past the table", [](DddFile& f) { f.frames[0].records[1].normal = 162; },
       nullptr},
      {"texture table shorter than a frame", [](DddFile& f) { f.texCoords.resize(4); }, nullptr},
      {"frames of different triangle counts",
       [](DddFile& f) {
         // Frame 1 gets a fifth record after record 0, which gives it three triangles against
         // frame 0's two. The extra texture pair keeps the table long enough, so the count
         // mismatch is the only thing left to refuse.
         f.frames[1].records.push_back({1, 1, 1, 0, 1});
         f.texCoords.push_back({});
       },
       nullptr},
      {"offset not a number", [nan](DddFile& f) { f.frames[1].offset[2] = nan; }, nullptr},
      {"infinite scale", [inf](DddFile& f) { f.frames[0].scale[0] = -inf; }, nullptr},
  };
  for (const Refusal& c : cases) {
    // Each case starts from the valid fan, so only its own spoil or cut can cause the refusal.
    DddFile file = twoFrameFan();
    if (c.spoil) c.spoil(file);
    std::vector<uint8_t> bytes = dddBytes(file);
    if (c.cut) c.cut(bytes);
    // Removing the log makes the two lines counted below belong to this case alone.
    std::filesystem::remove(folder / "ErrorLog.txt");
    writeFile("bad.ddd", bytes);
    // Loading a name that does not exist comes first, to show that a missing file adds no line to
    // the log.
    loadModel("good.ddd", 5);  // a missing file: nothing happens
    EXPECT_EQ(loadModel("bad.ddd", 5), 0.0) << c.name;
    EXPECT_TRUE(modelSlot(5).parts.empty()) << c.name;
    // A refused file must leave slot 5 with no parts and not marked as loaded.
    EXPECT_EQ(modelSlot(5).loaded, 0) << c.name;
    std::vector<std::string> log = errorLog();
    ASSERT_EQ(log.size(), 2u) << c.name;
    EXPECT_EQ(log[0], kReadErrorLine) << c.name;
    // The second line ends with the refused file's name, which is the last seven characters.
    EXPECT_EQ(log[1].substr(log[1].size() - 7), "bad.ddd") << c.name;
  }
}

TEST_F(DddFormatTest, AnyOtherVersionIsRefusedWithItsOwnLine) {
  DddFile file = twoFrameFan();
  file.versionBits = 0x3FF051EB9FF6AAEDull;  // 1.0200001
  writeFile("other.ddd", dddBytes(file));
  EXPECT_EQ(loadModel("other.ddd", 0), 0.0);
  std::vector<std::string> log = errorLog();
  // The version line comes first, ahead of the read-error line, so this refusal writes one line
  // more than the others.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], kWrongVersionLine);
  EXPECT_EQ(log[1], kReadErrorLine);
}

TEST_F(DddFormatTest, AFileThatCannotBeOpenedLeavesNoLine) {
  MeshObjectX mesh;
  // When called directly on a file that cannot be opened, loadMesh returns false and writes
  // nothing to the log, unlike a file it opens and then refuses.
  EXPECT_FALSE(loadMesh(mesh, (folder / "missing.ddd").c_str()));
  EXPECT_TRUE(errorLog().empty());
}

TEST_F(DddFormatTest, SavingWhatWasLoadedGivesTheSameFile) {
  DddFile file = twoFrameFan();
  file.colours.push_back(0x123456);  // an entry no record uses is kept too
  std::vector<uint8_t> bytes = dddBytes(file);
  writeFile("model.ddd", bytes);
  ASSERT_EQ(loadModel("model.ddd", 7), 1.0);
  ASSERT_EQ(saveModel("copy.ddd", 7), 1.0);
  // Saving writes byte for byte the file that was read, including the colour entry that no record
  // uses.
  EXPECT_EQ(readFile("copy.ddd"), bytes);
  ASSERT_EQ(loadModel("copy.ddd", 8), 1.0);
  const MeshObjectX& a = modelSlot(7).parts[0];
  const MeshObjectX& b = modelSlot(8).parts[0];
  // Reloading the copy into slot 8 gives the same encoding and the same triangle count as the
  // original slot.
  EXPECT_EQ(encodeDdd(a), encodeDdd(b));
  EXPECT_EQ(a.frames[1].triangles.size(), b.frames[1].triangles.size());
}

TEST_F(DddFormatTest, ModelsWithoutPackedDataAreNotSaved) {
  writeFile("keep.ddd", std::string("precious"));
  // Slot 3 has never been loaded, so there is nothing to save.
  EXPECT_EQ(saveModel("keep.ddd", 3), 0.0);  // no parts
  beginModel(3);
  endModel();  // nothing added: the part is cleared
  EXPECT_EQ(saveModel("keep.ddd", 3), 0.0);
  // Neither failed save changed the file already on disk.
  EXPECT_EQ(readFile("keep.ddd"), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

TEST_F(DddFormatTest, AFrameZeroWithoutRecordsLoadsNothing) {
  DddFile file;
  file.colours = {kWhite};
  file.frames.resize(1);
  writeFile("empty.ddd", dddBytes(file));
  // A frame 0 with no records loads nothing, yet, unlike a refused file, it writes no log line.
  EXPECT_EQ(loadModel("empty.ddd", 2), 0.0);
  EXPECT_TRUE(modelSlot(2).parts.empty());
  EXPECT_TRUE(errorLog().empty());
}

}  // namespace
}  // namespace kestrum
