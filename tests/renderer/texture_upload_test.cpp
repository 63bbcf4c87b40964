// The steps of the texture upload, without GL: texture sizes, the row flip, colour bleeding,
// mipmap levels and the normal map.
#include "renderer/texture_upload.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrum {
namespace {

ImageRecord makeImage(int width, int height, std::vector<uint32_t> rgba) {
  ImageRecord image;
  image.width = width;
  image.height = height;
  for (uint32_t pixel : rgba) {
    for (int k = 0; k < 4; ++k) {
      image.pixels.push_back(static_cast<uint8_t>(pixel >> (24 - 8 * k)));
    }
  }
  return image;
}

// Texel (column, row) as 0xRRGGBBAA.
uint32_t texel(const TextureBuffer& texture, int column, int row) {
  const uint8_t* p =
      texture.texels.data() + (static_cast<size_t>(row) * texture.width + column) * 4;
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

TEST(TextureUpload, TextureSizes) {
  struct Case {
    int32_t size, texture, grab;
  };
  const Case cases[] = {{1, 2, 32},
                        {2, 2, 32},
                        {3, 4, 32},
                        {10, 16, 32},
                        {32, 32, 32},
                        {33, 64, 64},
                        {60, 64, 64},
                        {100, 128, 128},
                        {0, 2, 32},
                        {-5, 2, 32},
                        {1 << 30, 1 << 30, 1 << 30},
                        {(1 << 30) + 1, 1 << 30, 1 << 30}};
  for (const Case& c : cases) {
    EXPECT_EQ(textureSizeFor(c.size), c.texture) << c.size;
    EXPECT_EQ(grabTextureSizeFor(c.size), c.grab) << c.size;
  }
  // The texture coordinates of a 100 x 60 image's right and top edges.
  EXPECT_FLOAT_EQ(100.0f / static_cast<float>(textureSizeFor(100)), 0.78125f);
  EXPECT_FLOAT_EQ(60.0f / static_cast<float>(textureSizeFor(60)), 0.9375f);
}

TEST(TextureUpload, CopyFlipsRowsAndCutsRectangles) {
  // 3 x 2: top row A B C, bottom row D E F.
  ImageRecord image =
      makeImage(3, 2, {0xA00000FF, 0xB00000FF, 0xC00000FF, 0xD00000FF, 0xE00000FF, 0xF00000FF});
  TextureBuffer whole = copyIntoTexture(image, 0, 0, 3, 2, 4, 2);
  EXPECT_EQ(texel(whole, 0, 0), 0xD00000FFu);  // bottom row first
  EXPECT_EQ(texel(whole, 2, 1), 0xC00000FFu);
  EXPECT_EQ(texel(whole, 3, 1), 0u);  // beyond the image: transparent black

  // A tile-like rectangle reaching past the image: the image's part sits at the top.
  TextureBuffer tile = copyIntoTexture(image, 1, 1, 4, 4, 4, 4);
  EXPECT_EQ(texel(tile, 0, 3), 0xE00000FFu);
  EXPECT_EQ(texel(tile, 1, 3), 0xF00000FFu);
  EXPECT_EQ(texel(tile, 0, 2), 0u);
  EXPECT_EQ(texel(tile, 2, 3), 0u);

  // A rectangle starting left of and above the image copies only what overlaps.
  TextureBuffer shifted = copyIntoTexture(image, -1, -1, 4, 4, 4, 4);
  EXPECT_EQ(texel(shifted, 1, 2), 0xA00000FFu);
  EXPECT_EQ(texel(shifted, 3, 1), 0xF00000FFu);
  EXPECT_EQ(texel(shifted, 0, 3), 0u);
}

TEST(TextureUpload, BleedingFillsTransparentTexelsFromInnerNeighbours) {
  TextureBuffer texture;
  texture.width = 6;
  texture.height = 6;
  texture.texels.assign(6 * 6 * 4, 0);
  auto set = [&](int c, int r, uint32_t v) {
    uint8_t* p = texture.texels.data() + (r * 6 + c) * 4;
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  };
  set(2, 2, 0xFF0000FF);  // opaque red inside
  set(3, 2, 0x0000FFFF);  // opaque blue beside it
  set(0, 5, 0x00FF00FF);  // opaque green on the border: never a source
  bleedTransparentTexels(texture);
  EXPECT_EQ(texel(texture, 1, 1), 0xFF000000u) << "one red neighbour";
  EXPECT_EQ(texel(texture, 2, 3), 0x7F007F00u) << "mean of red and blue, truncated";
  EXPECT_EQ(texel(texture, 1, 4), 0u) << "the border's green does not count";
  EXPECT_EQ(texel(texture, 5, 5), 0u) << "no opaque neighbour: black";
  EXPECT_EQ(texel(texture, 2, 2), 0xFF0000FFu) << "opaque texels stay";
}

TEST(TextureUpload, MipLevelsShrinkToOneByOne) {
  TextureBuffer texture;
  texture.width = 64;
  texture.height = 16;
  texture.texels.assign(64 * 16 * 4, 90);
  std::vector<std::pair<int, int>> sizes{{64, 16}};
  while (shrinkMipLevel(texture)) sizes.emplace_back(texture.width, texture.height);
  const std::vector<std::pair<int, int>> expected{{64, 16}, {32, 8}, {16, 4}, {8, 2},
                                                  {4, 1},   {2, 1},  {1, 1}};
  EXPECT_EQ(sizes, expected);
  EXPECT_EQ(texture.texels[0], 90) << "a flat texture stays flat";

  // The weights: (4p + 2q + 2u + v) / 9 inside, (2p + q) / 3 on the last row, (2p + v) / 3 on
  // the last column, p in the corner. A 4 x 6 level with value = column + 10 * row.
  TextureBuffer level;
  level.width = 4;
  level.height = 6;
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 4; ++k) level.texels.push_back(static_cast<uint8_t>(c + 10 * r));
    }
  }
  ASSERT_TRUE(shrinkMipLevel(level));
  ASSERT_EQ(level.width, 2);
  ASSERT_EQ(level.height, 3);
  auto value = [&](int c, int r) { return level.texels[(r * 2 + c) * 4]; };
  EXPECT_EQ(value(0, 0), (4 * 0 + 2 * 1 + 2 * 21 + 20) / 9);
  EXPECT_EQ(value(0, 1), (4 * 20 + 2 * 21 + 2 * 41 + 40) / 9);
  EXPECT_EQ(value(0, 2), (2 * 40 + 41) / 3);
  EXPECT_EQ(value(1, 0), (2 * 2 + 22) / 3);
  EXPECT_EQ(value(1, 2), 42);
}

TEST(TextureUpload, NormalMapOfBlueHeights) {
  // Flat: straight up. A ramp in blue rising to the right tilts red below the middle.
  ImageRecord flat = makeImage(3, 3, std::vector<uint32_t>(9, 0x11223380));
  convertToNormalMap(flat);
  EXPECT_EQ(flat.pixels[0], 127);
  EXPECT_EQ(flat.pixels[1], 127);
  EXPECT_EQ(flat.pixels[2], 255);
  EXPECT_EQ(flat.pixels[3], 0x80) << "alpha stays";

  std::vector<uint32_t> ramp;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) ramp.push_back(static_cast<uint32_t>(c * 60) << 8 | 0xFF);
  }
  ImageRecord image = makeImage(4, 4, ramp);
  convertToNormalMap(image);
  const uint8_t* middle = image.pixels.data() + (1 * 4 + 1) * 4;
  EXPECT_LT(middle[0], 127) << "gx negative for a rising ramp";
  EXPECT_EQ(middle[1], 127) << "no slope up or down";
  EXPECT_LT(middle[2], 255);
}

}  // namespace
}  // namespace kestrum
