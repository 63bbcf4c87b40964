// Bitmap font text: the 16 font slots (sprite slots 65520 to 65535), the built-in 8 x 8 font
// that takes a slot whose file is missing, and drawing text. A font image is 16 cells
// wide and 8 cells high (codes 0 to 127) or, when taller than wide, 16 cells high (0 to 255).
// Needs: the renderer's slot tables and upload (opengl_varizevu.h), image records, number text.
#pragma once

#include <cstdint>

namespace kestrum {

class OpenGLVarizevu;
struct ImageRecord;

inline constexpr int kFontCount = 16;

// The built-in font as a 128 x 64 image: white glyphs of 5 x 6 pixels in 8 x 8 cells for codes
// 32 to 127, each with a faint rim (alpha 8, below the alpha test) and otherwise transparent.
void buildDefaultFont(ImageRecord& image);

// A font's cell layout from its image size.
struct FontCells {
  int width;   // cell width in pixels
  int height;  // cell height in pixels
  int rows;    // 8 or 16 cell rows
  int codes;   // 128 or 256 codes; others wrap around
};
FontCells fontCellsFor(int imageWidth, int imageHeight);

// Fills font slot font with the built-in font.
void installDefaultFont(OpenGLVarizevu& renderer, int font);
// One quad batch per text, top-left at (x, y) (y downward), in font slot font.
void drawTextAt(OpenGLVarizevu& renderer, int font, const char* text, double x, double y, double z);

}  // namespace kestrum
