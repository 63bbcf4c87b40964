// Sprite slots on a real GL context: loading with the key colour from each file kind, texture
// sizes, where and how large each drawing form lands, the mipmap chain, grabbing, collisions
// with the alpha masks, and saving a sprite.
#include <gtest/gtest.h>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_drawing.h"
#include "gfx2d/sprite_slots.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

// Colours are 0xBBGGRR. kNearKey differs from kKey only by one in its blue byte, 0x7F against
// 0x80.
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kKey = 0x8000FF;
constexpr uint32_t kNearKey = 0x7F00FF;

// loadSprite answers 1.0 when the file loads and 0.0 when it does not; the checks below rely on
// this.
double load(const std::string& name, int slot) {
  return loadSprite(BasicString(scratchPath(name).c_str()), slot);
}

void expectPixel(int x, int y, int32_t colour, const std::string& what) {
  require(pixelAt(x, y) == colour,
          what + ": " + hex(pixelAt(x, y)) + " at " + std::to_string(x) + "," + std::to_string(y));
}

void loadAndPlace() {
  OpenGLVarizevu& renderer = *engine.renderer;
  // A green 100 x 60 picture with the key colour at (0, 0) and a colour one step off it at (1, 0).
  Picture picture = filledPicture(100, 60, kGreen);
  picture.set(0, 0, kKey);
  picture.set(1, 0, kNearKey);
  // The same picture goes into a BMP, a PNG without alpha and a PNG with alpha, so the tests can
  // compare how each file kind treats the key colour.
  testing::writeBmp(scratchPath("keyed.bmp"), picture);
  testing::writePng(scratchPath("keyed_rgb.png"), picture, false);
  testing::writePng(scratchPath("keyed_rgba.png"), picture, true);

  require(load("keyed.bmp", 1) == 1.0, "BMP loads");
  double width = 0;
  double height = 0;
  getSpriteSize(1, width, height);
  require(width == 100 && height == 60, "image size 100 x 60");
  // Texture sides are the powers of two at or above the image's: 100 becomes 128 and 60 becomes
  // 64. getSpriteSize still reports the image's own 100 x 60.
  require(renderer.textureWidths[1] == 128 && renderer.textureHeights[1] == 64, "texture 128 x 64");
  // A missing file answers 0.0 and leaves the slot empty, which a texture width of -1 marks.
  require(load("missing.bmp", 2) == 0.0 && renderer.textureWidths[2] == -1, "missing: empty");

  // Rows 0 to 59 of columns 11 to 110: x = 10.2 rounds up, not down.
  drawSprite(1, 10.2, 0);
  // The 100 columns starting at 11 end at 110. Column 10, column 111 and row 60 must therefore
  // stay black.
  expectPixel(10, 5, 0, "left of the sprite");
  expectPixel(11, 5, kGreen, "first column");
  expectPixel(110, 59, kGreen, "last pixel");
  expectPixel(111, 59, 0, "right of the sprite");
  expectPixel(11, 60, 0, "below the sprite");
  // Picture (0,0) lands at screen (11,0), and picture (1,0) lands at (12,0).
  expectPixel(11, 0, 0, "key colour is transparent in a BMP");
  expectPixel(12, 0, static_cast<int32_t>(kNearKey), "one step off the key is opaque");

  require(load("keyed_rgb.png", 3) == 1.0 && load("keyed_rgba.png", 4) == 1.0, "PNGs load");
  drawSprite(3, 0, 100);
  drawSprite(4, 0, 200);
  expectPixel(0, 100, 0, "key colour is transparent in an RGB PNG");
  expectPixel(1, 100, static_cast<int32_t>(kNearKey), "RGB PNG keeps the near colour");
  // The RGBA PNG carries its own alpha, so its key-colour pixel is drawn as it is.
  expectPixel(0, 200, static_cast<int32_t>(kKey), "an RGBA PNG's own alpha decides");
  testing::saveBackBuffer("sprites.png");
}

TEST(SpriteSlotsGui, LoadingKeyColoursAndPlacement) {
  EXPECT_EXIT(runGame("2D", loadAndPlace), ::testing::ExitedWithCode(0), "");
}

void drawingForms() {
  OpenGLVarizevu& renderer = *engine.renderer;
  testing::writeBmp(scratchPath("white.bmp"), filledPicture(32, 32, kWhite));
  require(load("white.bmp", 1) == 1.0, "white sprite");
  // Zooming works around the sprite's unzoomed centre. A 32 x 32 sprite at (100,100) has its
  // centre at 115.5, so doubling it covers 84..147 on both axes.
  drawSpriteZoomed(1, 100, 100, 2, 2);
  expectPixel(84, 84, static_cast<int32_t>(kWhite), "zoomed top-left");
  expectPixel(147, 147, static_cast<int32_t>(kWhite), "zoomed bottom-right");
  expectPixel(83, 84, 0, "left of the zoomed sprite");
  expectPixel(148, 147, 0, "right of the zoomed sprite");
  drawSpriteZoomed(1, 300, 100, -1, 1);  // negative factors do not mirror or vanish
  expectPixel(300, 100, static_cast<int32_t>(kWhite), "negative zoom");

  // Stretching gives the sprite an exact size. Here 10 x 5 at (400,100) covers columns 400..409
  // and rows 100..104.
  drawSpriteStretched(1, 400, 100, 10, 5);
  expectPixel(409, 104, static_cast<int32_t>(kWhite), "stretched corner");
  expectPixel(410, 104, 0, "stretched width");
  expectPixel(409, 105, 0, "stretched height");

  // Left half red, right half blue; a quarter turn counter-clockwise puts blue on top.
  Picture halves = filledPicture(32, 32, kRed);
  for (int y = 0; y < 32; ++y) {
    for (int x = 16; x < 32; ++x) halves.set(x, y, kBlue);
  }
  testing::writeBmp(scratchPath("halves.bmp"), halves);
  require(load("halves.bmp", 2) == 1.0, "halves sprite");
  // The sprite turns around its centre, (616,116). (616,104) lies 12 pixels above that centre, and
  // (616,128) lies 12 pixels below it.
  drawSpriteRotated(2, 600, 100, 90);
  expectPixel(616, 104, static_cast<int32_t>(kBlue), "rotated: right half on top");
  expectPixel(616, 128, static_cast<int32_t>(kRed), "rotated: left half below");
  // Angle 0 at half size leaves a 16 x 16 sprite about the same centre, (716,116). It covers
  // columns 708..723, red in 708..715 and blue from 716 on.
  drawSpriteRotoZoom(2, 700, 100, 0, 0.5);
  expectPixel(708, 108, static_cast<int32_t>(kRed), "roto-zoom: half size, left");
  expectPixel(723, 123, static_cast<int32_t>(kBlue), "roto-zoom: half size, right");
  expectPixel(707, 116, 0, "roto-zoom: nothing outside the half size");

  // A billboard stands on its point, half the image wide and half high; here the model-view
  // matrix is the 2D one, so right is +x and up is +y (up the screen).
  int boundBefore = renderer.boundSlot;
  // Up is +y, so the point (100,-200) lands on screen (100,200). The 32 x 32 image shrinks to 16 x
  // 16 and spans columns 92..107 and rows 184..199, just above the point. boundBefore checks that
  // the slot binding is put back afterwards.
  drawSlotBillboard(renderer, 1, 100, -200, 0, 1);
  require(renderer.boundSlot == boundBefore, "billboard restores the binding");
  expectPixel(92, 184, static_cast<int32_t>(kWhite), "billboard top-left");
  expectPixel(107, 199, static_cast<int32_t>(kWhite), "billboard bottom-right");
  expectPixel(91, 190, 0, "left of the billboard");
  expectPixel(100, 200, 0, "below the billboard's point");
  expectPixel(100, 183, 0, "above the billboard");

  // The mipmapped texture of a 64 x 16 sprite has every level down to 1 x 1.
  testing::writeBmp(scratchPath("wide.bmp"), filledPicture(64, 16, kGreen));
  require(load("wide.bmp", 3) == 1.0, "wide sprite");
  // The checks bind index 1 of slot 3's texture names, which holds the mipmapped texture described
  // above.
  glBindTexture(GL_TEXTURE_2D, renderer.textureNames[3][1]);
  // Each level halves both sides, and a side stops at 1. The height of 16 reaches 1 at level 4,
  // while the width of 64 keeps halving until level 6.
  const int expected[][2] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  for (int level = 0; level < 7; ++level) {
    GLint w = 0;
    GLint h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    require(
        w == expected[level][0] && h == expected[level][1],
        "mip level " + std::to_string(level) + ": " + std::to_string(w) + "x" + std::to_string(h));
  }
  GLint parameter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &parameter);
  require(parameter == GL_LINEAR_MIPMAP_LINEAR, "trilinear minification");
  testing::saveBackBuffer("forms.png");
}

// Positions and sizes become 32-bit floats before they are rounded up: what ordinary decimal
// steps produce (30.000000000000004) lands on 30, as a float says, not on 31.
void positionsRoundAsFloats() {
  testing::writeBmp(scratchPath("white.bmp"), filledPicture(4, 4, kWhite));
  require(load("white.bmp", 1) == 1.0, "white sprite");
  // As 32-bit floats, 30.000000000000004 is exactly 30 and 50.00000000000001 is exactly 50, so
  // rounding up keeps both. Rounded up as doubles, they would become 31 and 51.
  const double nearly30 = 30.000000000000004;
  const double nearly50 = 50.00000000000001;
  struct Case {
    const char* form;
    void (*draw)(double x, double y);
    int right;  // the last column drawn
  };
  // The 4-wide sprite at 30 ends at column 33. Stretched to 6.000000000000001, which is 6 as a
  // float, it ends at 35.
  const Case cases[] = {
      {"plain", [](double x, double y) { drawSprite(1, x, y); }, 33},
      {"stretched", [](double x, double y) { drawSpriteStretched(1, x, y, 6.000000000000001, 4); },
       35},
      {"zoomed", [](double x, double y) { drawSpriteZoomed(1, x, y, 1, 1); }, 33},
  };
  for (const Case& c : cases) {
    // Every case draws at the same place, so the screen is cleared before each one.
    clearScreen();
    c.draw(nearly30, nearly50);
    std::string form = c.form;
    expectPixel(30, 50, static_cast<int32_t>(kWhite), form + ": top-left at (30, 50)");
    expectPixel(29, 50, 0, form + ": nothing left of it");
    expectPixel(30, 49, 0, form + ": nothing above it");
    expectPixel(c.right, 50, static_cast<int32_t>(kWhite), form + ": last column");
    expectPixel(c.right + 1, 50, 0, form + ": nothing right of it");
  }
}

TEST(SpriteSlotsGui, PositionsRoundAsFloats) {
  EXPECT_EXIT(runGame("2D", positionsRoundAsFloats), ::testing::ExitedWithCode(0), "");
}

TEST(SpriteSlotsGui, DrawingFormsAndMipmapChain) {
  EXPECT_EXIT(runGame("2D", drawingForms), ::testing::ExitedWithCode(0), "");
}

void grabCollideSave() {
  OpenGLVarizevu& renderer = *engine.renderer;
  // This red 10 x 10 square is the screen area that the grabs below copy.
  drawRect(0, 0, 9, 9, kRed);
  require(grabSprite(5, 0, 0, 10, 10) == 1.0, "grab answers 1");
  // A 10 x 10 grab gets a 32 x 32 texture here, not 16 x 16. The image sizes keep the grabbed
  // area.
  require(renderer.textureWidths[5] == 32 && renderer.textureHeights[5] == 32 &&
              renderer.imageWidths[5] == 10 && renderer.imageHeights[5] == 10,
          "grabbed 10 x 10 in a 32 x 32 texture");
  drawSprite(5, 500, 500);
  expectPixel(500, 500, static_cast<int32_t>(kRed), "grabbed sprite drawn");
  expectPixel(509, 509, static_cast<int32_t>(kRed), "grabbed sprite corner");
  expectPixel(510, 509, 0, "grabbed sprite is 10 wide");
  // A 33-wide grab no longer fits in 32, so its texture is 64 wide.
  grabSprite(6, 0, 0, 33, 10);
  require(renderer.textureWidths[6] == 64 && renderer.textureHeights[6] == 32, "33 x 10 grab");
  // A width of 0 leaves slot 7 empty.
  grabSprite(7, 0, 0, 0, 10);
  require(renderer.textureWidths[7] == -1, "an empty area grabs nothing");

  testing::writeBmp(scratchPath("block.bmp"), filledPicture(10, 10, kGreen));
  require(load("block.bmp", 10) == 1.0 && load("block.bmp", 11) == 1.0, "blocks");
  struct Case {
    const char* what;
    int slotA, xA, yA, slotB, xB, yB;
    double expected;
  };
  // Slot 12: alpha 128 everywhere. Slot 13: only its top row opaque. Slot 14: one pixel.
  Picture half = filledPicture(10, 10, kGreen, 128);
  testing::writePng(scratchPath("half.png"), half, true);
  Picture topRow = filledPicture(10, 10, kGreen, 0);
  // Picture row 0 is the top row, unlike texture row 0 in the mask test.
  for (int x = 0; x < 10; ++x) topRow.set(x, 0, kGreen, 255);
  testing::writePng(scratchPath("top_row.png"), topRow, true);
  testing::writeBmp(scratchPath("dot.bmp"), filledPicture(1, 1, kGreen));
  require(
      load("half.png", 12) == 1.0 && load("top_row.png", 13) == 1.0 && load("dot.bmp", 14) == 1.0,
      "collision fixtures");
  // The 10 x 10 blocks cover x..x+9, so at (9,9) they share one pixel and at 10 they only touch.
  // As in the mask test, half alpha counts in the first slot but not in the second. The dot at
  // (4,0) meets slot 13's opaque top row, and at (4,9) it meets the transparent bottom row. Slot
  // 20 was never loaded. The grabbed slot 5 has a mask that the dot at (9,9) hits.
  const Case cases[] = {
      {"overlapping", 10, 0, 0, 11, 9, 9, 1.0},
      {"touching at an edge", 10, 0, 0, 11, 10, 0, 0.0},
      {"touching below", 10, 0, 0, 11, 0, 10, 0.0},
      {"far apart", 10, 0, 0, 11, 500, 500, 0.0},
      {"half-transparent first, opaque second", 12, 0, 0, 10, 5, 5, 1.0},
      {"opaque first, half-transparent second", 10, 0, 0, 12, 5, 5, 0.0},
      {"dot on the opaque top row", 13, 0, 0, 14, 4, 0, 1.0},
      {"dot on the transparent bottom row", 13, 0, 0, 14, 4, 9, 0.0},
      {"empty slot", 10, 0, 0, 20, 0, 0, 0.0},
      {"grabbed sprite", 5, 0, 0, 14, 9, 9, 1.0},
  };
  for (const Case& c : cases) {
    require(spriteCollision(c.slotA, c.xA, c.yA, c.slotB, c.xB, c.yB) == c.expected, c.what);
  }
  // A grab into a slot replaces the mask of what the slot held before: a transparent picture
  // first, then an opaque grab into its texture of the same size.
  testing::writePng(scratchPath("clear.png"), filledPicture(32, 32, kGreen, 0), true);
  require(load("clear.png", 8) == 1.0, "transparent sprite");
  require(spriteCollision(14, 0, 0, 8, 0, 0) == 0.0, "nothing to hit in a transparent sprite");
  grabSprite(8, 0, 0, 10, 10);
  require(spriteCollision(14, 0, 0, 8, 0, 0) == 1.0, "the grabbed picture is hit");

  std::string saved = scratchPath("saved.bmp");
  require(saveSprite(13, BasicString(saved.c_str())) == 1.0, "saveSprite");
  ImageRecord image;
  require(
      readImageFile(image, saved.c_str(), kNoKeyColour) && image.width == 10 && image.height == 10,
      "saved sprite reads back 10 x 10");
  // byte 1 of the first pixel must read 255, and the same byte of row 9's first pixel, at (9 * 10)
  // * 4 + 1, must read 0. Together these show the opaque row was saved as the top row.
  require(image.pixels[1] == 255 && image.pixels[(9 * 10) * 4 + 1] == 0,
          "saved upright: green on top");
  require(saveSprite(20, BasicString(saved.c_str())) == 0.0, "empty slot is not saved");
}

TEST(SpriteSlotsGui, GrabCollisionAndSave) {
  EXPECT_EXIT(runGame("2D", grabCollideSave), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
