// The built-in font's image and the cell layouts of font images, without GL.
#include "gfx2d/bitmap_font.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"

namespace kestrum {
namespace {

uint8_t at(const ImageRecord& image, int x, int y) {
  return image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
}

TEST(BitmapFont, BuiltInFontImage) {
  ImageRecord image;
  buildDefaultFont(image);
  ASSERT_EQ(image.width, 128);
  ASSERT_EQ(image.height, 64);
  // '!' (33) is in cell column 1, row 2: glyph column 2 of rows 1, 2, 3 and 5 at cell pixels
  // (3, 2), (3, 3), (3, 4), (3, 6).
  const int left = 8;
  const int top = 16;
  for (int y : {2, 3, 4, 6}) EXPECT_EQ(at(image, left + 3, top + y), 255) << y;
  EXPECT_EQ(at(image, left + 3, top + 5), 8) << "between the stroke and the dot: rim";
  EXPECT_EQ(at(image, left + 2, top + 2), 8) << "left of the stroke: rim";
  EXPECT_EQ(at(image, left + 2, top + 1), 0) << "diagonal to the stroke: nothing";
  EXPECT_EQ(at(image, left + 3, top + 7), 8) << "below the dot, inside the cell";
  const uint8_t* glyph = image.pixels.data() + (static_cast<size_t>(top + 2) * 128 + left + 3) * 4;
  EXPECT_EQ(glyph[0], 255);
  EXPECT_EQ(glyph[1], 255);
  EXPECT_EQ(glyph[2], 255);
  int lit = 0;  // cell rows 0 and 1 (codes 0 to 31) are empty
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 128; ++x) lit += at(image, x, y) != 0 ? 1 : 0;
  }
  EXPECT_EQ(lit, 0);
  // The last glyph (127) fills its cell's right rim column 6 but never column 7.
  for (int y = 56; y < 64; ++y) EXPECT_EQ(at(image, 127, y), 0);
}

TEST(BitmapFont, CellLayouts) {
  struct Case {
    int width, height;
    FontCells cells;
  };
  const Case cases[] = {
      {128, 64, {8, 8, 8, 128}},   {256, 128, {16, 16, 8, 128}}, {128, 256, {8, 16, 16, 256}},
      {100, 100, {6, 12, 8, 128}}, {0, 0, {0, 0, 8, 128}},
  };
  for (const Case& c : cases) {
    FontCells got = fontCellsFor(c.width, c.height);
    EXPECT_EQ(got.width, c.cells.width) << c.width << "x" << c.height;
    EXPECT_EQ(got.height, c.cells.height) << c.width << "x" << c.height;
    EXPECT_EQ(got.rows, c.cells.rows) << c.width << "x" << c.height;
    EXPECT_EQ(got.codes, c.cells.codes) << c.width << "x" << c.height;
  }
}

TEST(BitmapFont, FontSelectionIsClamped) {
  const std::pair<double, int> cases[] = {{20, 15}, {-3, 0}, {7.9, 7}, {15, 15}};
  for (const auto& [index, font] : cases) {
    setFont(index);
    EXPECT_EQ(engine.currentFont, font) << index;
  }
  setFont(0);
}

}  // namespace
}  // namespace kestrum
