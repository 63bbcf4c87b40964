// The PNG of a captured frame: GL's bottom-up rows come out top row first with every byte of
// every pixel, the same picture always gives the same bytes, and an empty picture writes none.
#include "frame/capture_png.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx2d/image_files.h"

namespace kestrum {
namespace {

TEST(CapturePng, RowsComeOutTopFirstWithEveryByte) {
  // 3 x 2, bottom row first as GL reads it.
  const std::vector<uint8_t> bottomUp = {
      1,   2,   3,   4, 5, 6, 7,   8, 9,    // bottom row
      250, 251, 252, 0, 0, 0, 255, 0, 128,  // top row
  };
  std::vector<uint8_t> png;
  ASSERT_TRUE(encodeCapturePng(bottomUp.data(), 3, 2, &png));
  ImageRecord image;
  ASSERT_TRUE(readPngBytes(image, png.data(), png.size(), kNoKeyColour, "capture"));
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  const std::vector<uint8_t> topDownRgba = {
      250, 251, 252, 255, 0, 0, 0, 255, 255, 0, 128, 255,  // top row
      1,   2,   3,   255, 4, 5, 6, 255, 7,   8, 9,   255,  // bottom row
  };
  EXPECT_EQ(image.pixels, topDownRgba);

  std::vector<uint8_t> again;
  ASSERT_TRUE(encodeCapturePng(bottomUp.data(), 3, 2, &again));
  EXPECT_EQ(again, png) << "two runs showing one picture write the same bytes";
}

TEST(CapturePng, AnEmptyPictureWritesNothing) {
  std::vector<uint8_t> png = {1, 2, 3};
  uint8_t pixel[3] = {};
  EXPECT_FALSE(encodeCapturePng(pixel, 0, 1, &png));
  EXPECT_TRUE(png.empty());
  EXPECT_FALSE(encodeCapturePng(pixel, 1, -1, &png));
}

}  // namespace
}  // namespace kestrum
