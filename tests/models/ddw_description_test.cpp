// Multi-part descriptions: two textures and two parts written by the test, what reaches the GL
// door, the texture indices of the parts, and what a broken description still loads.
#include "models/ddw_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gfx2d/image_files.h"
#include "model_fixtures_support.h"
#include "models/mesh_loading.h"
#include "models/model_graphics.h"
#include "models/model_slots.h"
#include "models/models_commands.h"

namespace kestrum {
namespace {

using testing::DddFile;
using testing::DddFrame;

// Records what the slots ask of GL, and reads each texture image as the 3D engine will.
class FakeGraphics : public ModelGraphics {
 public:
  void releasePartObjects(uint32_t a, uint32_t b, uint32_t ramp) override {
    releasedParts.push_back({a, b, ramp});
  }
  void releaseTextures(const std::vector<uint32_t>& names) override {
    releasedTextures.push_back(names);
  }
  uint32_t makeTexture(const char* path, int32_t keyColour) override {
    paths.push_back(path);
    keyColours.push_back(keyColour);
    ImageRecord image;
    if (!readImageFile(image, path, keyColour)) return 0;
    images.push_back(image);
    return nextName++;
  }

  std::vector<std::array<uint32_t, 3>> releasedParts;
  std::vector<std::vector<uint32_t>> releasedTextures;
  std::vector<std::string> paths;
  std::vector<int32_t> keyColours;
  std::vector<ImageRecord> images;
  uint32_t nextName = 11;
};

// A .ddd of n independent triangles.
std::vector<uint8_t> trianglesFile(int n) {
  DddFile file;
  file.colours = {kTrianglesCode, kWhite};
  DddFrame frame;
  frame.records.push_back({0, 0, 0, 0, 0});
  for (int i = 0; i < 3 * n; ++i) {
    frame.records.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i % 3), 0, 5, 1});
  }
  file.frames.push_back(frame);
  return testing::dddBytes(file);
}

class DescriptionTest : public testing::ModelsTest {
 protected:
  void SetUp() override {
    ModelsTest::SetUp();
    installModelGraphics(&graphics);
  }
  FakeGraphics graphics;
};

TEST_F(DescriptionTest, LoadsTexturesAndPartsFromItsFolder) {
  std::filesystem::create_directories(folder / "ship");
  writeFile("ship/paint.bmp", testing::bmpBytes(2, 2, 0x8000FF));  // all key colour
  writeFile("ship/glow.bmp", testing::bmpBytes(3, 1, 0x00FF00));
  writeFile("ship/hull.ddd", trianglesFile(3));
  writeFile("ship/wing.ddd", trianglesFile(2));
  writeFile("ship/ship.ddw", std::string(";DDW a ship\r\n"
                                         "[textures]\r\ncount=2\r\n1=paint.bmp\r\n2=glow.bmp\r\n"
                                         "[objects]\r\ncount=2\r\n1=hull.ddd\r\n1ta=1\r\n1tb=2\r\n"
                                         "2=wing.ddd\r\n2ta=2\r\n"));
  ASSERT_EQ(loadModel("ship/ship.ddw", 4), 1.0);
  const ModelSlot& slot = modelSlot(4);
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(slot.multiPart, 1);
  EXPECT_EQ(slot.textures, (std::vector<uint32_t>{11, 12}));
  ASSERT_EQ(graphics.paths.size(), 2u);
  EXPECT_EQ(graphics.paths[0], "ship/paint.bmp");  // the description's folder, resolved
  EXPECT_EQ(graphics.keyColours[0], 0x8000FF);
  EXPECT_EQ(graphics.images[0].pixels[3], 0);  // the key colour is transparent
  EXPECT_EQ(graphics.images[1].width, 3);
  ASSERT_EQ(slot.parts.size(), 2u);
  EXPECT_EQ(slot.parts[0].textureA, 0);
  EXPECT_EQ(slot.parts[0].textureB, 1);
  EXPECT_EQ(slot.parts[1].textureA, 1);
  EXPECT_EQ(slot.parts[1].textureB, -1);  // no tb key: no second texture
  EXPECT_EQ(getTriangleCount(4), 5.0);    // 9 and 6 vertices in frame 0
  EXPECT_GT(slot.parts[1].frames[0].radius, 0.0f);

  // Loading again releases the slot's textures and its parts' GL objects first.
  modelSlot(4).parts[1].bufferA = 21;
  modelSlot(4).parts[1].rampTexture = 23;
  ASSERT_EQ(loadModel("ship/hull.ddd", 4), 1.0);
  EXPECT_EQ(graphics.releasedTextures, (std::vector<std::vector<uint32_t>>{{11, 12}}));
  EXPECT_EQ(graphics.releasedParts, (std::vector<std::array<uint32_t, 3>>{{21, 0, 23}}));
  EXPECT_EQ(modelSlot(4).multiPart, 0);
  EXPECT_TRUE(modelSlot(4).textures.empty());
}

TEST_F(DescriptionTest, BrokenPiecesStayEmptyAndTheLoadSucceeds) {
  writeFile("bad.ddd", std::string("not a model"));
  writeFile("thing.ddw", std::string(";DDW\n[textures]\ncount=2\n1=missing.bmp\n2=bad.ddd\n"
                                     "[objects]\ncount=3\n1=bad.ddd\n2=gone.ddd\n3=bad.ddd\n"));
  ASSERT_EQ(loadModel("thing.ddw", 0), 1.0);
  // The missing image never reaches the image reader; the unreadable one gives texture 0.
  EXPECT_EQ(graphics.paths, std::vector<std::string>{"bad.ddd"});
  EXPECT_EQ(modelSlot(0).textures, (std::vector<uint32_t>{0, 0}));
  ASSERT_EQ(modelSlot(0).parts.size(), 3u);
  for (const MeshObjectX& part : modelSlot(0).parts) EXPECT_TRUE(part.frames.empty());
  EXPECT_EQ(getTriangleCount(0), 0.0);
  std::vector<std::string> log = errorLog();  // each refused part says so
  EXPECT_EQ(std::count(log.begin(), log.end(), kReadErrorLine), 2);

  installModelGraphics(nullptr);  // without GL every texture is 0 and loading still works
  writeFile("paint.bmp", testing::bmpBytes(1, 1, 0));
  writeFile("plain.ddw", std::string(";DDW\n[textures]\ncount=1\n1=paint.bmp\n"));
  ASSERT_EQ(loadModel("plain.ddw", 0), 1.0);
  EXPECT_EQ(modelSlot(0).textures, std::vector<uint32_t>{0});
  EXPECT_TRUE(modelSlot(0).parts.empty());
}

TEST(DescriptionParsing, CountsAndTextureIndices) {
  const std::string text =
      ";DDW\n[textures]\ncount=3\n1=a.bmp\n3=sub\\c.bmp\n"
      "[objects]\ncount=1000000000\n1=p.ddd\n1ta=0\n1tb=4\n2ta=3\n2tb=-2\n3tb=1.9\n";
  ModelDescription d = parseModelDescription(text.data(), text.size(), "dir/");
  EXPECT_EQ(d.textures, (std::vector<std::string>{"dir/a.bmp", "", "dir/sub\\c.bmp"}));
  ASSERT_EQ(d.parts.size(), 7u);  // no more parts than the section has entries
  EXPECT_EQ(d.parts[0].file, "dir/p.ddd");
  EXPECT_EQ(d.parts[0].textureA, 0);   // 0 and 1 both name the first texture
  EXPECT_EQ(d.parts[0].textureB, -1);  // past the table
  EXPECT_EQ(d.parts[1].file, "");
  EXPECT_EQ(d.parts[1].textureA, 2);
  EXPECT_EQ(d.parts[1].textureB, -1);
  EXPECT_EQ(d.parts[2].textureA, 0);  // no ta key: the first texture
  EXPECT_EQ(d.parts[2].textureB, 0);  // 1.9 counts as 1

  const std::string bare = ";DDW\n[objects]\ncount=1\n1=p.ddd\n";
  ModelDescription noTextures = parseModelDescription(bare.data(), bare.size(), "");
  ASSERT_EQ(noTextures.parts.size(), 1u);
  EXPECT_EQ(noTextures.parts[0].textureA, -1);  // nothing to name
  EXPECT_EQ(noTextures.parts[0].file, "p.ddd");
}

TEST(DescriptionParsing, FolderIsUpToTheLastSeparator) {
  EXPECT_EQ(descriptionFolder("a/b\\c.ddw"), "a/b\\");
  EXPECT_EQ(descriptionFolder("/x/y.ddw"), "/x/");
  EXPECT_EQ(descriptionFolder("y.ddw"), "");
}

}  // namespace
}  // namespace kestrum
