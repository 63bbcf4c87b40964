// Bitmap font text on a real GL context: the built-in font's glyph pixels and 8 x 8 cells,
// font files of both layouts with their transparent black, code wrap-around, font selection,
// and numbers drawn as their text.
#include <gtest/gtest.h>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/bitmap_font.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/primitives.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

// Colours are 0xBBGGRR, so red is the low byte.
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kRed = 0x0000FF;

void expectPixel(int x, int y, int32_t colour, const std::string& what) {
  require(pixelAt(x, y) == colour,
          what + ": " + hex(pixelAt(x, y)) + " at " + std::to_string(x) + "," + std::to_string(y));
}

// Compares two blocks pixel by pixel. This shows that two draws made the same glyph without
// spelling out the glyph's pixels.
bool sameBlock(int x1, int y1, int x2, int y2, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixelAt(x1 + x, y1 + y) != pixelAt(x2 + x, y2 + y)) return false;
    }
  }
  return true;
}

// Counts non-black pixels. It is paired with sameBlock so that two empty blocks cannot pass as
// equal glyphs.
int litPixels(int x0, int y0, int width, int height) {
  int lit = 0;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) lit += pixelAt(x, y) != 0 ? 1 : 0;
  }
  return lit;
}

void builtInFont() {
  // A missing file still selects slot 3, which then holds the built-in font. That image is 128 x
  // 64, 16 x 8 cells of 8 x 8, which makes 128 glyphs.
  require(loadFont(BasicString(scratchPath("no_such_font.bmp").c_str()), 3) == 0.0,
          "a missing font file answers 0");
  require(engine.currentFont == 3, "loadFont selects the font");
  double width = 0;
  double height = 0;
  getFontSize(width, height);
  require(width == 8 && height == 8, "built-in cells are 8 x 8");
  require(engine.renderer->imageWidths[kFirstFontSlot + 3] == 128 &&
              engine.renderer->imageHeights[kFirstFontSlot + 3] == 64,
          "built-in font image 128 x 64");

  // '!' is glyph column 2 of rows 1, 2, 3 and 5: cell pixels (3, 2), (3, 3), (3, 4), (3, 6).
  drawText(BasicString("!"), 0, 0);
  for (int y : {2, 3, 4, 6}) expectPixel(3, y, kWhite, "'!' stroke");
  for (int y : {1, 5, 7}) expectPixel(3, y, 0, "'!' gap or faint rim");
  require(litPixels(0, 0, 8, 8) == 4, "'!' has 4 pixels");
  drawText(BasicString("!!"), 0, 20);
  // The second '!' starts at x 8, so its stroke column 3 lands on x 11, and its row 2 lands on y
  // 22.
  expectPixel(11, 22, kWhite, "the second character is 8 pixels on");
  drawText(BasicString("!"), 10.5, 40);
  // 10.5 is rounded up to 11, so the stroke lands at 11 + 3 = 14.
  expectPixel(14, 42, kWhite, "x = 10.5 starts at column 11");
  expectPixel(13, 42, 0, "not at column 10");
  // The position becomes a float before it is rounded up: 30.000000000000004 is column 30.
  drawText(BasicString("!"), 30.000000000000004, 60.00000000000001);
  expectPixel(33, 62, kWhite, "a float's 30, not 31");
  expectPixel(34, 62, 0, "not at column 31");

  // Code 200 is past the built-in font's 128 glyphs and wraps to 200 - 128 = 72, which is 'H'.
  drawText(BasicString("\xC8"), 100, 0);
  drawText(BasicString("H"), 120, 0);
  require(litPixels(120, 0, 8, 8) > 0 && sameBlock(100, 0, 120, 0, 8, 8), "code 200 shows code 72");
  // "-12.5" is five characters of 8 pixels each, which is why the compared block is 40 wide.
  drawNumber(-12.5, 100, 20);
  drawText(BasicString("-12.5"), 100, 40);
  require(litPixels(100, 20, 40, 8) > 0 && sameBlock(100, 20, 100, 40, 40, 8),
          "a number is drawn as its text");

  // Font numbers are clamped to the range 0 to 15.
  setFont(20);
  require(engine.currentFont == 15, "setFont(20) selects 15");
  setFont(-3);
  require(engine.currentFont == 0, "setFont(-3) selects 0");
  testing::saveBackBuffer("font.png");
}

TEST(BitmapFontGui, BuiltInFont) {
  EXPECT_EXIT(runGame("2D", builtInFont), ::testing::ExitedWithCode(0), "");
}

void fontFiles() {
  // Wide layout, 256 x 128: 16 x 16 cells for codes 0 to 127. 'A' is a white block, 'B' one
  // that is almost black, every other cell pure black.
  Picture wide = filledPicture(256, 128, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      wide.set(16 + x, 64 + y, kWhite);    // code 65: column 1, row 4
      wide.set(32 + x, 64 + y, 0x010101);  // code 66: column 2, row 4
    }
  }
  testing::writeBmp(scratchPath("wide_font.bmp"), wide);
  require(loadFont(BasicString(scratchPath("wide_font.bmp").c_str()), 1) == 1.0, "wide font");
  double width = 0;
  double height = 0;
  getFontSize(width, height);
  require(width == 16 && height == 16, "wide font cells 16 x 16");
  drawRect(0, 0, 99, 99, kRed);
  drawText(BasicString("ACB"), 10, 10);
  expectPixel(10, 10, kWhite, "'A' top-left");
  expectPixel(25, 25, kWhite, "'A' bottom-right");
  // "ACB" puts 'C' (code 67) at x 26 to 41. Its cell is pure black, so the red beneath stays; only
  // exact 0 is transparent, while 0x010101 at 'B' is drawn.
  expectPixel(26, 10, kRed, "black pixels of a font are transparent");
  expectPixel(42, 10, 0x010101, "almost black is drawn");
  // 193 - 128 = 65, which is 'A'.
  drawText(BasicString("\xC1"), 200, 0);
  expectPixel(200, 0, kWhite, "code 193 of a wide font shows code 65");

  // Tall layout, 128 x 256: 8 x 16 cells for codes 0 to 255.
  Picture tall = filledPicture(128, 256, 0);
  // The tall layout has 16 columns of 8 and 16 rows of 16. Code 200 is column 200 % 16 = 8 (x 64)
  // and row 200 / 16 = 12 (y 192).
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) tall.set(64 + x, 192 + y, kWhite);  // code 200
  }
  testing::writeBmp(scratchPath("tall_font.bmp"), tall);
  require(loadFont(BasicString(scratchPath("tall_font.bmp").c_str()), 2) == 1.0, "tall font");
  getFontSize(width, height);
  require(width == 8 && height == 16, "tall font cells 8 x 16");
  // With 256 codes nothing wraps, so 'H' shows its own empty cell at 300 and code 200 starts at
  // 308.
  drawText(BasicString("H\xC8"), 300, 0);
  expectPixel(300, 0, 0, "code 72 of a tall font is its own, empty cell");
  expectPixel(308, 0, kWhite, "code 200 top-left");
  expectPixel(315, 15, kWhite, "code 200 bottom-right");
  // Code 200's cell covers x 308 to 315, so 316 lies outside it.
  expectPixel(316, 15, 0, "code 200 is one cell wide");
  testing::saveBackBuffer("font_files.png");
}

TEST(BitmapFontGui, FontFilesOfBothLayouts) {
  EXPECT_EXIT(runGame("2D", fontFiles), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
