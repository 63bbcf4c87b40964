// Picture fixtures, read-back and comparison. The PNG fixtures are written with libpng directly,
// so that the runtime's own writer is never the only source of what its readers are tested on.
#include "support/pictures.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/basic_string.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "support/game_child.h"

namespace kestrum::testing {

// The low byte of colour is red, then green, then blue: 0x123456 stores red 0x56, green 0x34, blue
// 0x12. The caller keeps (x, y) inside the picture.
void Picture::set(int x, int y, uint32_t colour, uint8_t alpha) {
  uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  p[0] = colour & 0xFF;
  p[1] = (colour >> 8) & 0xFF;
  p[2] = (colour >> 16) & 0xFF;
  p[3] = alpha;
}

// The inverse of set(): the three colour bytes are packed back into one number, and alpha is left
// out.
int32_t Picture::colourAt(int x, int y) const {
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return p[0] | p[1] << 8 | p[2] << 16;
}

Picture filledPicture(int width, int height, uint32_t colour, uint8_t alpha) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.set(x, y, colour, alpha);
  }
  return picture;
}

void writeBmp(const std::string& path, const Picture& picture) {
  ImageRecord image;
  image.width = picture.width;
  image.height = picture.height;
  image.pixels = picture.rgba;
  // A failed write ends the child through require, naming the fixture.
  require(writeImageRecord(path.c_str(), image), "fixture " + path);
}

void writePng(const std::string& path, const Picture& picture, bool withAlpha) {
  FILE* file = std::fopen(path.c_str(), "wb");
  require(file != nullptr, "fixture " + path);
  // No error callbacks are given, so on an error libpng long-jumps to the buffer set just below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // After a libpng error setjmp returns nonzero here, and require ends the process before any
  // write step could run again.
  if (setjmp(png_jmpbuf(png))) require(false, "libpng writing " + path);
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The row is sized for four channels; RGB rows use only the first width * 3 bytes.
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 4);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* in = picture.rgba.data() + static_cast<size_t>(y) * picture.width * 4;
    size_t out = 0;
    for (int x = 0; x < picture.width; ++x) {
      // This copies three or four bytes of each pixel, so RGB output drops the stored alpha.
      for (int k = 0; k < (withAlpha ? 4 : 3); ++k) row[out++] = in[x * 4 + k];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

Picture readBackBuffer(int x, int y, int width, int height) {
  // GL counts rows from the bottom of the screen.
  const int screenHeight = screenSize().height;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(static_cast<size_t>(width) * height * 4);
  glReadBuffer(GL_BACK);
  // Rows come back without padding, matching the width * 4 stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> rows(picture.rgba.size());
  // GL's y is the rectangle's bottom edge: on a 600-high screen, y = 10 and height = 20 start the
  // read at GL row 570.
  glReadPixels(x, screenHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's first row is the bottom one, so row r from the top is GL row height - 1 - r.
  for (int r = 0; r < height; ++r) {
    std::memcpy(picture.rgba.data() + static_cast<size_t>(r) * width * 4,
                rows.data() + static_cast<size_t>(height - 1 - r) * width * 4,
                static_cast<size_t>(width) * 4);
  }
  // Alpha is forced to 255 so comparisons never depend on what the back buffer holds in its alpha.
  for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  return picture;
}

void saveBackBuffer(const std::string& name) {
  // KESTRUM_SHOT_FOLDER keeps the pictures after the run; otherwise they go with the test.
  const char* folder = std::getenv("KESTRUM_SHOT_FOLDER");
  std::string path = folder != nullptr ? std::string(folder) + "/" + name : scratchPath(name);
  // The check expects saveScreen to return 1.0; anything else ends the child with the path in the
  // message.
  require(saveScreen(BasicString(path.c_str())) == 1.0, "saveScreen " + path);
}

std::string PictureDifference::describe() const {
  std::ostringstream text;
  if (sizesDiffer) return "the pictures differ in size";
  text << differingPixels << " pixels differ (largest channel difference " << largestDelta
       << ", first at " << firstX << ", " << firstY << ")";
  return text.str();
}

PictureDifference comparePictures(const Picture& actual, const Picture& expected, int tolerance) {
  PictureDifference difference;
  // The buffer sizes are compared too, so pictures whose buffers do not match their sizes count as
  // differing in size.
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.rgba.size() != expected.rgba.size()) {
    difference.sizesDiffer = true;
    return difference;
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      size_t at = (static_cast<size_t>(y) * actual.width + x) * 4;
      int delta = 0;
      for (int k = 0; k < 4; ++k) {
        // The bytes promote to int, so the difference may be negative before abs; 200 against 203
        // gives 3. The largest of the four channels is the pixel's delta.
        delta = std::max(delta, std::abs(actual.rgba[at + k] - expected.rgba[at + k]));
      }
      // largestDelta covers every pixel, including those within the tolerance.
      difference.largestDelta = std::max(difference.largestDelta, delta);
      if (delta <= tolerance) continue;
      // The post-increment sees 0 only for the first differing pixel, which is the first in row
      // order from the top.
      if (difference.differingPixels++ == 0) {
        difference.firstX = x;
        difference.firstY = y;
      }
    }
  }
  return difference;
}

}  // namespace kestrum::testing
