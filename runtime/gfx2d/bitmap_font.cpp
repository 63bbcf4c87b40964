// Bitmap font text: the built-in font's masks and image, font loading and selection, and the
// 2D text drawer (one quad batch per text, no state changes between characters).
// Needs: the renderer's slot tables, upload and binding; sprite slot loading; the media
// resolver; number text.
#include "gfx2d/bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/number_conversion.h"
#include "core/number_text.h"
#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/sprite_drawing.h"
#include "gfx2d/sprite_slots.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"
#include "renderer/texture_upload.h"

namespace kestrum {

namespace {

// The glyphs of codes 32 to 127, eight per line: 5 x 6 pixels each, bit row * 5 + column,
// row 0 at the top. Code 33 ('!') is bits 7, 12, 17 and 27: column 2 of rows 1, 2, 3 and 5.
constexpr uint32_t kGlyphMasks[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080,
    0x08210880, 0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100,
    0x00E5294E, 0x004210C4, 0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E,
    0x00E5394E, 0x00E4394E, 0x00020080, 0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E,
    0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E, 0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E,
    0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842, 0x015AD6BF, 0x00A5294E, 0x00E5294E,
    0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A, 0x0045294A, 0x01FAD6B5,
    0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144, 0x00E00000,
    0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800,
    0x04E51800, 0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400,
    0x00A22800, 0x1C872800, 0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

// The built-in image is 16 cells of 8 pixels across and 8 rows of cells down, the 8-row layout
// that fontCellsFor picks for an image wider than tall.
constexpr int kDefaultFontWidth = 128;
constexpr int kDefaultFontHeight = 64;
constexpr int kCell = 8;
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 6;
constexpr uint8_t kRimValue = 8;

// Coordinates outside the 5 x 6 glyph read as unset, so the rim test below needs no edge cases at
// the glyph's border.
bool glyphPixel(uint32_t mask, int column, int row) {
  if (column < 0 || column >= kGlyphColumns || row < 0 || row >= kGlyphRows) return false;
  return (mask >> (row * kGlyphColumns + column)) & 1u;
}

// The number goes through saturateToInt32 before clamping, so 20 selects font 15 and -3 selects
// font 0.
int clampedFont(double index) { return std::clamp(saturateToInt32(index), 0, kFontCount - 1); }

}  // namespace

void buildDefaultFont(ImageRecord& image) {
  image.width = kDefaultFontWidth;
  image.height = kDefaultFontHeight;
  image.pixels.assign(static_cast<size_t>(kDefaultFontWidth) * kDefaultFontHeight * 4, 0);
  // Code 33 lands in cell column 1, row 2, so its cell starts at pixel (8, 16). Cells of codes 0
  // to 31 are never written and stay fully transparent.
  for (int j = 0; j < 96; ++j) {
    int code = 32 + j;
    int cellLeft = (code % 16) * kCell;
    int cellTop = (code / 16) * kCell;
    // Glyph column x, row y sits at cell pixel (x + 1, y + 1); the rim lies in the cell's
    // 7 x 8 area.
    for (int py = 0; py < kCell; ++py) {
      // Only columns 0 to 6 are written, so column 7 of each cell stays zero and separates
      // neighbouring glyphs.
      for (int px = 0; px < kCell - 1; ++px) {
        int gx = px - 1;
        int gy = py - 1;
        uint8_t value = 0;
        // A set glyph bit is opaque white. An unset pixel next to a set one, sideways or
        // vertically, gets the faint rim value. Any other pixel stays zero.
        if (glyphPixel(kGlyphMasks[j], gx, gy)) {
          value = 255;
        } else if (glyphPixel(kGlyphMasks[j], gx - 1, gy) ||
                   glyphPixel(kGlyphMasks[j], gx + 1, gy) ||
                   glyphPixel(kGlyphMasks[j], gx, gy - 1) ||
                   glyphPixel(kGlyphMasks[j], gx, gy + 1)) {
          value = kRimValue;
        }
        size_t at = (static_cast<size_t>(cellTop + py) * kDefaultFontWidth + cellLeft + px) * 4;
        // The same value goes into all four channels: the glyph is white at alpha 255, and the rim
        // is dark grey at alpha 8.
        std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(at), 4, value);
      }
    }
  }
}

// For example, 128 x 64 gives 8 rows, 128 codes and 8 x 8 cells, while 128 x 256 gives 16 rows,
// 256 codes and 8 x 16 cells. A square image counts as wide and gets 8 rows.
FontCells fontCellsFor(int imageWidth, int imageHeight) {
  FontCells cells;
  cells.rows = imageWidth >= imageHeight ? 8 : 16;
  cells.codes = cells.rows * 16;
  cells.width = imageWidth >> 4;
  cells.height = imageHeight / cells.rows;
  return cells;
}

void installDefaultFont(OpenGLVarizevu& renderer, int font) {
  int slot = kFirstFontSlot + font;
  renderer.clearSlot(slot);
  ImageRecord image;
  buildDefaultFont(image);
  uploadTexture(renderer, image, 0, 0, 0, 0, &renderer.textureNames[slot][0], nullptr, false, true);
  // The image and texture sizes are equal here, so drawTextAt's du comes to exactly 1/16 of the
  // texture.
  renderer.textureWidths[slot] = renderer.imageWidths[slot] = kDefaultFontWidth;
  renderer.textureHeights[slot] = renderer.imageHeights[slot] = kDefaultFontHeight;
}

void drawTextAt(OpenGLVarizevu& renderer, int font, const char* text, double x, double y,
                double z) {
  int slot = kFirstFontSlot + font;
  bindSlot(renderer, slot, -1, false);
  int w = renderer.imageWidths[slot];
  int h = renderer.imageHeights[slot];
  FontCells cells = fontCellsFor(w, h);
  // The texture can be larger than the picture it holds, so one cell's share is scaled by the
  // image-to-texture ratio. A 100-pixel image in a 128-pixel texture gives du = 100 / 128 / 16.
  float du = static_cast<float>(w) / static_cast<float>(renderer.textureWidths[slot]) / 16.0f;
  float dv = static_cast<float>(h) / static_cast<float>(renderer.textureHeights[slot]) /
             static_cast<float>(cells.rows);
  float left = ceilToPixel(x);
  // Vertex y grows upward, so the top edge is the negated screen y and the bottom edge lies one
  // cell height below it.
  float top = -ceilToPixel(y);
  float bottom = top - static_cast<float>(cells.height);
  float depth = static_cast<float>(z);
  glBegin(GL_QUADS);
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
    // Codes past the font's range wrap: byte 200 in a 128-code font draws cell 72.
    int k = *at % cells.codes;
    float s0 = du * static_cast<float>(k % 16);
    // Texture t counts from the bottom, so cell row k / 16 from the top is flipped. In an 8-row
    // font, 'A' (65) sits in cell row 4, which takes its t range from row 3.
    float t0 = dv * static_cast<float>(cells.rows - 1 - k / 16);
    float right = left + static_cast<float>(cells.width);
    glTexCoord2f(s0, t0);
    glVertex3f(left, bottom, depth);
    glTexCoord2f(s0 + du, t0);
    glVertex3f(right, bottom, depth);
    glTexCoord2f(s0 + du, t0 + dv);
    glVertex3f(right, top, depth);
    glTexCoord2f(s0, t0 + dv);
    glVertex3f(left, top, depth);
    // Each character advances by exactly one cell width, and the quads stay inside the single
    // glBegin/glEnd batch.
    left = right;
  }
  glEnd();
}

void setFont(double index) { engine.currentFont = clampedFont(index); }

double loadFont(const BasicString& path, double index) {
  int font = clampedFont(index);
  engine.currentFont = font;
  OpenGLVarizevu* renderer = engine.renderer;
  // With no renderer the font is still selected, and the call answers 0.
  if (renderer == nullptr) return 0.0;
  std::string file = resolvedMediaName(path);
  // Black pixels of a font file are its background.
  if (loadSpriteFile(*renderer, kFirstFontSlot + font, file.c_str(), 0, false)) return 1.0;
  // A file that fails to load is replaced by the built-in font, so the slot never keeps a stale or
  // half-loaded picture.
  installDefaultFont(*renderer, font);
  return 0.0;
}

void drawText(const BasicString& text, double x, double y) {
  if (engine.renderer == nullptr) return;
  drawTextAt(*engine.renderer, engine.currentFont, text.cString(), x, y, 0.0);
}

void drawNumber(double number, double x, double y) { drawText(numberToText(number), x, y); }

void getFontSize(double& width, double& height) {
  // Both sizes are 0 until the renderer exists.
  width = height = 0.0;
  if (engine.renderer == nullptr) return;
  int slot = kFirstFontSlot + engine.currentFont;
  FontCells cells =
      fontCellsFor(engine.renderer->imageWidths[slot], engine.renderer->imageHeights[slot]);
  width = cells.width;
  height = cells.height;
}

}  // namespace kestrum
