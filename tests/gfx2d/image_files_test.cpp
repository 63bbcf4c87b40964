// BMP and PNG reading into image records, and writing captures as BMP or PNG. The BMP fixtures
// are built field by field here so a test can make any field lie; PNG fixtures are written with
// libpng's simplified interface.
#include "gfx2d/image_files.h"
#include "gfx2d/gfx2d_commands.h"
#include "support/whole_files.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void putLE(Bytes& out, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A BMP file: 14-byte file header, 40-byte information header, palette, pixel rows as given.
struct BmpSpec {
  int bits = 24;
  int32_t width = 0;
  int32_t height = 0;
  Bytes palette;  // 4 bytes per entry: blue, green, red, reserved
  Bytes rows;     // file rows as stored, bottom row first, padded
  uint32_t compression = 0;
};

Bytes makeBmp(const BmpSpec& spec) {
  Bytes out(54, 0);
  out[0] = 'B';
  out[1] = 'M';
  uint32_t pixelOffset = 54 + static_cast<uint32_t>(spec.palette.size());
  putLE(out, 2, pixelOffset + static_cast<uint32_t>(spec.rows.size()), 4);
  putLE(out, 10, pixelOffset, 4);
  putLE(out, 14, 40, 4);
  putLE(out, 18, static_cast<uint32_t>(spec.width), 4);
  putLE(out, 22, static_cast<uint32_t>(spec.height), 4);
  putLE(out, 26, 1, 2);
  putLE(out, 28, static_cast<uint32_t>(spec.bits), 2);
  putLE(out, 30, spec.compression, 4);
  out.insert(out.end(), spec.palette.begin(), spec.palette.end());
  out.insert(out.end(), spec.rows.begin(), spec.rows.end());
  return out;
}

// 3 x 2, 24 bits: rows of 9 bytes padded to 12. Bottom row red, green, blue; top row the key
// colour, the colour one below the key, white.
BmpSpec threeByTwo24() {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.rows = {0,   0, 255, 0,   255, 0,   255, 0,   0,   0, 0, 0,
               128, 0, 255, 127, 0,   255, 255, 255, 255, 0, 0, 0};
  return spec;
}

const Bytes kThreeByTwoPixels = {
    0,   0, 0, 0,   255, 0,   127, 255, 255, 255, 255, 255,  // top row, key pixel transparent
    255, 0, 0, 255, 0,   255, 0,   255, 0,   0,   255, 255,  // bottom row
};

bool readBmpOf(ImageRecord& image, const Bytes& file, int32_t key) {
  return readBmpBytes(image, file.data(), file.size(), key);
}

TEST(BmpReader, Reads24And32BitRowsBottomUpWithTheKeyColour) {
  BmpSpec spec24 = threeByTwo24();
  BmpSpec spec32 = spec24;
  spec32.bits = 32;
  spec32.rows = {0,   0, 255, 9, 0,   255, 0,   9, 255, 0,   0,   9,
                 128, 0, 255, 9, 127, 0,   255, 9, 255, 255, 255, 9};
  BmpSpec topDown = spec24;
  topDown.height = -2;  // read the same way as a positive height
  for (const BmpSpec* spec : {&spec24, &spec32, &topDown}) {
    ImageRecord image;
    ASSERT_TRUE(readBmpOf(image, makeBmp(*spec), kKeyColour)) << spec->bits;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, kThreeByTwoPixels) << spec->bits;
  }
  ImageRecord noKey;
  ASSERT_TRUE(readBmpOf(noKey, makeBmp(spec24), kNoKeyColour));
  EXPECT_EQ(Bytes(noKey.pixels.begin(), noKey.pixels.begin() + 4), (Bytes{255, 0, 128, 255}));
}

TEST(BmpReader, ReadsPaletteImagesAndRleAsIfUncompressed) {
  BmpSpec spec;
  spec.bits = 8;
  spec.width = 2;
  spec.height = 1;
  spec.palette = {0, 0, 0, 0, 30, 20, 10, 0};  // black, then red 10 green 20 blue 30
  spec.rows = {1, 0, 0, 0};
  const Bytes expected = {10, 20, 30, 255, 0, 0, 0, 0};  // black is the font key
  for (uint32_t compression : {0u, 1u}) {
    spec.compression = compression;
    ImageRecord image;
    ASSERT_TRUE(readBmpOf(image, makeBmp(spec), 0)) << compression;
    EXPECT_EQ(image.pixels, expected);
  }
}

TEST(BmpReader, ZeroWidthOrHeightReadsAsTheEmptyImage) {
  // Rows of a zero-width image take no bytes, so any height "fits" in the file.
  for (auto [width, height] : {std::pair{0, INT_MAX}, std::pair{INT_MAX, 0}}) {
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    ImageRecord image;
    ASSERT_TRUE(readBmpOf(image, makeBmp(spec), kNoKeyColour)) << width;
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
}

TEST(BmpReader, RefusesMalformedFilesWithoutTouchingMemoryOutside) {
  auto with = [](auto change) {
    BmpSpec spec = threeByTwo24();
    change(spec);
    return makeBmp(spec);
  };
  auto patched = [](Bytes file, size_t at, uint32_t value) {
    putLE(file, at, value, 4);
    return file;
  };
  const Bytes good = makeBmp(threeByTwo24());
  BmpSpec palette;
  palette.bits = 8;
  palette.width = 2;
  palette.height = 1;
  palette.palette = {1, 2, 3, 0};
  palette.rows = {0, 1, 0, 0};  // index 1 lies past the one-entry palette

  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"not BM",
       [&] {
         Bytes f = good;
         f[1] = 'A';
         return f;
       }()},
      {"shorter than a file header", Bytes(good.begin(), good.begin() + 13)},
      {"4 bits", with([](BmpSpec& s) { s.bits = 4; })},
      {"16 bits", with([](BmpSpec& s) { s.bits = 16; })},
      {"pixel data cut short", Bytes(good.begin(), good.end() - 1)},
      {"pixel offset past the end", patched(good, 10, 1000)},
      {"header block too short for its fields", patched(good, 10, 20)},
      {"negative width", with([](BmpSpec& s) { s.width = -3; })},
      {"height of INT_MIN", with([](BmpSpec& s) { s.height = INT_MIN; })},
      {"width x height overflows", with([](BmpSpec& s) {
         s.width = INT_MAX;
         s.height = INT_MAX;
       })},
      {"huge width, one row present", with([](BmpSpec& s) {
         s.width = 0x40000000;
         s.height = 1;
       })},
      {"palette index outside the palette", makeBmp(palette)},
  };
  for (const Case& c : cases) {
    ImageRecord image;
    image.width = 5;
    image.pixels.assign(8, 1);
    EXPECT_FALSE(readBmpOf(image, c.file, kNoKeyColour)) << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_EQ(image.height, 0) << c.what;
    EXPECT_TRUE(image.pixels.empty()) << c.what;
  }
}

// --- PNG ---------------------------------------------------------------------------------

Bytes encodePng(uint32_t format, int width, int height, const void* pixels,
                const void* colormap = nullptr, int colormapEntries = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, colormap));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
  out.resize(size);
  return out;
}

bool readPngOf(ImageRecord& image, const Bytes& file, int32_t key) {
  return readPngBytes(image, file.data(), file.size(), key, "test.png");
}

TEST(PngReader, ReadsEveryAcceptedColourTypeAsRgba) {
  const uint8_t rgb[] = {255, 0, 128, 255, 0, 127};
  const uint8_t rgba[] = {255, 0, 128, 77, 1, 2, 3, 0};
  const uint8_t grey[] = {9, 200};
  const uint16_t deep[] = {0xABCD, 0x1200, 0xFFFF};
  const uint8_t indices[] = {1, 0};
  const uint8_t colormap[] = {10, 20, 30, 40, 50, 60, 70, 255};  // RGBA entries, so a tRNS chunk

  struct Case {
    const char* what;
    Bytes file;
    int32_t key;
    Bytes expected;
  };
  const Case cases[] = {
      {"RGB with the key",
       encodePng(PNG_FORMAT_RGB, 2, 1, rgb),
       kKeyColour,
       {0, 0, 0, 0, 255, 0, 127, 255}},
      {"RGB without a key",
       encodePng(PNG_FORMAT_RGB, 2, 1, rgb),
       kNoKeyColour,
       {255, 0, 128, 255, 255, 0, 127, 255}},
      {"RGBA: the file's alpha decides",
       encodePng(PNG_FORMAT_RGBA, 2, 1, rgba),
       kKeyColour,
       {255, 0, 128, 77, 1, 2, 3, 0}},
      {"grey ignores the key",
       encodePng(PNG_FORMAT_GRAY, 2, 1, grey),
       0x090909,
       {9, 9, 9, 255, 200, 200, 200, 255}},
      {"palette with transparency",
       encodePng(PNG_FORMAT_RGBA_COLORMAP, 2, 1, indices, colormap, 2),
       kNoKeyColour,
       {50, 60, 70, 255, 10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    ImageRecord image;
    ASSERT_TRUE(readPngOf(image, c.file, c.key)) << c.what;
    EXPECT_EQ(image.width, 2) << c.what;
    EXPECT_EQ(image.height, 1) << c.what;
    EXPECT_EQ(image.pixels, c.expected) << c.what;
  }
  // 16-bit samples are stripped to their high byte.
  ImageRecord image;
  ASSERT_TRUE(readPngOf(image, encodePng(PNG_FORMAT_LINEAR_RGB, 1, 1, deep), kNoKeyColour));
  EXPECT_EQ(image.pixels, (Bytes{0xAB, 0x12, 0xFF, 255}));
}

TEST(PngReader, RefusesGreyWithAlphaAndBrokenFiles) {
  const uint8_t greyAlpha[] = {9, 100};
  const uint8_t pixel[] = {1, 2, 3};
  const Bytes good = encodePng(PNG_FORMAT_RGB, 1, 1, pixel);
  // The header claims 60000 x 60000 pixels; the file holds a few bytes of image data.
  Bytes huge = good;
  putLE(huge, 16, 0x60EA0000, 4);  // big-endian 60000 in the IHDR width
  putLE(huge, 20, 0x60EA0000, 4);
  png_uint_32 crc = static_cast<png_uint_32>(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  Bytes badCrc = good;
  badCrc[30] ^= 1;

  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"grey with alpha", encodePng(PNG_FORMAT_GA, 1, 1, greyAlpha)},
      {"cut short", Bytes(good.begin(), good.end() - 20)},
      {"only the signature", Bytes(good.begin(), good.begin() + 8)},
      {"empty", Bytes()},
      {"a BMP", makeBmp(threeByTwo24())},
      {"header CRC wrong", badCrc},
      {"size the data cannot hold", huge},
  };
  for (const Case& c : cases) {
    ImageRecord image;
    EXPECT_FALSE(readPngOf(image, c.file, kNoKeyColour)) << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_TRUE(image.pixels.empty()) << c.what;
  }
}

void putBE(Bytes& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// 57 bytes: the signature, the header of a 1 x 1 RGB image, then a chunk of the given type that
// claims a gigabyte of data and holds 16 bytes of it.
Bytes pngClaimingAHugeChunk(const char* type) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header = {'I', 'H', 'D', 'R'};
  putBE(header, 1);
  putBE(header, 1);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  putBE(out, 13);
  out.insert(out.end(), header.begin(), header.end());
  putBE(out, static_cast<uint32_t>(crc32(0, header.data(), static_cast<uInt>(header.size()))));
  putBE(out, 0x3FFFFFF0);
  out.insert(out.end(), type, type + 4);
  const char data[] = "Comment\0xxxxxxxx";
  out.insert(out.end(), data, data + 16);
  return out;
}

// Exits 0 when every such file was refused without the reader's memory growing by more than
// a few megabytes on the way.
[[noreturn]] void readHugeChunkClaims() {
  const char* types[] = {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "pCAL", "sCAL", "abCd"};
  struct rusage before {};
  ::getrusage(RUSAGE_SELF, &before);
  bool refused = true;
  for (const char* type : types) {
    Bytes file = pngClaimingAHugeChunk(type);
    if (file.size() != 57) std::_Exit(2);
    ImageRecord image;
    refused = refused && !readPngBytes(image, file.data(), file.size(), kNoKeyColour, type);
  }
  struct rusage after {};
  ::getrusage(RUSAGE_SELF, &after);
  long grownKb = after.ru_maxrss - before.ru_maxrss;
  std::_Exit(refused && grownKb < 16 * 1024 ? 0 : 1);
}

TEST(PngReader, AChunkClaimingAGigabyteIsRefusedWithoutAllocatingIt) {
  EXPECT_EXIT(readHugeChunkClaims(), ::testing::ExitedWithCode(0), "");
}

// --- files on disk and writing -----------------------------------------------------------

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kestrum-images-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  std::string path(const char* name) const { return (root / name).string(); }

  void write(const char* name, const Bytes& bytes) const {
    testing::writeBytes(root / name, bytes);
  }

  Bytes read(const char* name) const { return testing::readByteVector(root / name); }

  fs::path root;
};

TEST_F(ImageFileTest, ContentDecidesTheReaderNotTheName) {
  const uint8_t pixel[] = {1, 2, 3};
  write("png_inside.bmp", encodePng(PNG_FORMAT_RGB, 1, 1, pixel));
  write("bmp_inside.png", makeBmp(threeByTwo24()));
  ImageRecord image;
  ASSERT_TRUE(readImageFile(image, path("png_inside.bmp").c_str(), kNoKeyColour));
  EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 255}));
  EXPECT_FALSE(readBmp(image, path("png_inside.bmp").c_str(), kNoKeyColour));
  ASSERT_TRUE(readImageFile(image, path("bmp_inside.png").c_str(), kKeyColour));
  EXPECT_EQ(image.pixels, kThreeByTwoPixels);
  EXPECT_FALSE(readPng(image, path("bmp_inside.png").c_str(), kNoKeyColour));
  EXPECT_FALSE(readImageFile(image, path("missing.png").c_str(), kNoKeyColour));
  EXPECT_FALSE(readImageFile(image, root.c_str(), kNoKeyColour));  // a folder
}

TEST_F(ImageFileTest, WriterChoosesPngOnlyForADotPngName) {
  const uint8_t pixel[] = {3, 2, 1};
  struct Case {
    const char* name;
    bool png;
  };
  const Case cases[] = {{"shot.PNG", true}, {"b.png", true}, {"a.pNg", true},
                        {"shot.pn", false}, {"shot", false}, {"shot.pngx", false},
                        {"shotpng", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(writeImageFile(path(c.name).c_str(), pixel, 1, 1, 1)) << c.name;
    Bytes file = read(c.name);
    ASSERT_GE(file.size(), 8u) << c.name;
    bool isPng = file[0] == 0x89 && file[1] == 'P';
    EXPECT_EQ(isPng, c.png) << c.name;
    if (!c.png) {
      EXPECT_EQ(file.size(), 58u) << c.name;  // 54 header bytes and one 4-byte row
    }
  }
  EXPECT_FALSE(namesPngFile(".png"));  // the name must be longer than the extension
  EXPECT_TRUE(namesPngFile("a.png"));
}

TEST_F(ImageFileTest, BmpWrittenReadsBackWithItsRowsAndStride) {
  // A 3 x 2 capture with a stride of 4 pixels: the fourth pixel of each row is not written.
  const Bytes capture = {0,   0, 255, 0,   255, 0,   255, 0,   0,   7, 7, 7,
                         128, 0, 255, 127, 0,   255, 255, 255, 255, 7, 7, 7};
  ASSERT_TRUE(writeImageFile(path("out.bmp").c_str(), capture.data(), 3, 2, 4));
  Bytes file = read("out.bmp");
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  EXPECT_EQ(file[2], 78);     // file size
  EXPECT_EQ(file[10], 54);    // pixel offset
  EXPECT_EQ(file[28], 24);    // bits per pixel
  EXPECT_EQ(file[38], 0x10);  // 10000 pixels per metre = 0x2710
  EXPECT_EQ(file[39], 0x27);
  EXPECT_EQ(Bytes(file.begin() + 63, file.begin() + 66), (Bytes{0, 0, 0}));  // row padding
  ImageRecord image;
  ASSERT_TRUE(readBmp(image, path("out.bmp").c_str(), kKeyColour));
  EXPECT_EQ(image.pixels, kThreeByTwoPixels);
}

TEST_F(ImageFileTest, PngWrittenStoresTheKeyColourAsTransparentBlue) {
  // Bottom row: the key colour, then red; top row: green, then white. Stride 3 pixels.
  const Bytes capture = {128, 0, 255, 0, 0, 255, 9, 9, 9, 0, 255, 0, 255, 255, 255, 9, 9, 9};
  ASSERT_TRUE(writeImageFile(path("out.png").c_str(), capture.data(), 2, 2, 3));
  ImageRecord image;
  ASSERT_TRUE(readPng(image, path("out.png").c_str(), kKeyColour));
  EXPECT_EQ(image.pixels, (Bytes{0, 255, 0, 255, 255, 255, 255, 255,  // top row
                                 0, 0, 255, 0, 255, 0, 0, 255}));     // bottom row
}

TEST_F(ImageFileTest, ImageRecordRoundTripsThroughBothFormats) {
  ImageRecord original;
  original.width = 5;
  original.height = 3;
  for (int i = 0; i < 15; ++i) {
    original.pixels.insert(original.pixels.end(),
                           {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i),
                            static_cast<uint8_t>(200 - i), 255});
  }
  for (const char* name : {"record.bmp", "record.png"}) {
    ASSERT_TRUE(writeImageRecord(path(name).c_str(), original)) << name;
    ImageRecord back;
    ASSERT_TRUE(readImageFile(back, path(name).c_str(), kNoKeyColour)) << name;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, original.pixels) << name;
  }
}

// Exits 0 when saving 100 x 100 pictures (30 KB as BMP, as much again as noisy PNG) failed, as
// it must with room for 4 KB.
[[noreturn]] void saveWithLittleSpace(const std::string& bmp, const std::string& png) {
  // The file size limit stands in for a full disk: writes past it fail.
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  Bytes pixels(100 * 100 * 3);
  std::mt19937 noise(7);
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(noise());
  bool anyWritten = writeImageFile(bmp.c_str(), pixels.data(), 100, 100, 100) ||
                    writeImageFile(png.c_str(), pixels.data(), 100, 100, 100);
  std::_Exit(anyWritten ? 1 : 0);
}

TEST_F(ImageFileTest, ASaveThatFailsKeepsThePictureThatWasThere) {
  const Bytes old = {'o', 'l', 'd'};
  write("shot.bmp", old);
  write("shot.png", old);
  EXPECT_EXIT(saveWithLittleSpace(path("shot.bmp"), path("shot.png")), ::testing::ExitedWithCode(0),
              "");
  EXPECT_EQ(read("shot.bmp"), old);
  EXPECT_EQ(read("shot.png"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

TEST_F(ImageFileTest, WriterRefusesWhatItCannotWrite) {
  const uint8_t pixel[] = {1, 2, 3};
  EXPECT_FALSE(writeImageFile(path("no/such/folder/x.bmp").c_str(), pixel, 1, 1, 1));
  EXPECT_FALSE(writeImageFile(path("no/such/folder/x.png").c_str(), pixel, 1, 1, 1));
  EXPECT_FALSE(writeImageFile(path("stride.bmp").c_str(), pixel, 2, 1, 1));
  EXPECT_FALSE(writeImageFile(path("negative.bmp").c_str(), pixel, -1, 1, 1));
  CaptureBuffer tooSmall;
  tooSmall.width = tooSmall.rowStride = tooSmall.height = 4;
  tooSmall.pixels.assign(10, 0);
  EXPECT_FALSE(writeImageFile(path("small.png").c_str(), tooSmall));
}

}  // namespace
}  // namespace kestrum
