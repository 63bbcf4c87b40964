// The 2D drawing tests' helpers: the child-side checks, the game start, fixtures written with
// the runtime's own BMP writer and with libpng directly (for RGB and RGBA PNG files).
#include "gfx2d_gui_support.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/basic_string.h"
#include "frame/frame_commands.h"
#include "frame/program_entry.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_slots.h"

namespace kestrum::gfx2d_test {

// Prints before ending because std::_Exit skips the usual exit handlers and stream flushing; the
// explicit fflush makes sure the message reaches the parent.
void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
  std::fflush(stderr);
  std::_Exit(97);
}

namespace {

// Holds the routine given to runGame, because programEntry takes a plain function pointer with no
// argument; runBody forwards to it, so this must be set before programEntry starts.
void (*gameBody)() = nullptr;

void runBody() { gameBody(); }

}  // namespace

void runGame(void (*body)()) {
  // Static storage keeps argv valid for as long as the runtime might read it.
  static char program[] = "gfx2d_gui_test";
  static char* argv[] = {program, nullptr};
  gameBody = body;
  programEntry(1, argv, "2D", runBody);
  // Status 98 is reached only if programEntry does return, which tells that case apart from
  // require's 97.
  std::_Exit(98);  // programEntry never returns
}

// Uses TMPDIR when set, else /tmp; whether the folder exists is not checked.
std::string scratchPath(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/" + name;
}

int32_t pixelAt(int x, int y) { return static_cast<int32_t>(getPixel(x, y)); }

std::string hex(int32_t colour) {
  std::ostringstream text;
  text << "0x" << std::hex << colour;
  return text.str();
}

// The colour's low byte is red and the third byte is blue, so 0x0000FF gives red 255, green 0,
// blue 0. There is no bounds check: x and y must lie inside width by height, with rgba already
// sized.
void Picture::set(int x, int y, uint32_t colour, uint8_t alpha) {
  uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  p[0] = colour & 0xFF;
  p[1] = (colour >> 8) & 0xFF;
  p[2] = (colour >> 16) & 0xFF;
  p[3] = alpha;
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
  require(writeImageRecord(path.c_str(), image), "fixture " + path);
}

void writePng(const std::string& path, const Picture& picture, bool withAlpha) {
  FILE* file = std::fopen(path.c_str(), "wb");
  require(file != nullptr, "fixture " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // If libpng fails in a later call, it jumps back here and require ends the child.
  if (setjmp(png_jmpbuf(png))) require(false, "libpng writing " + path);
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The row buffer fits four bytes per pixel, but RGB rows fill only the first three per pixel,
  // packed together: a 2-pixel row writes 6 bytes.
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 4);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* in = picture.rgba.data() + static_cast<size_t>(y) * picture.width * 4;
    size_t out = 0;
    for (int x = 0; x < picture.width; ++x) {
      for (int k = 0; k < (withAlpha ? 4 : 3); ++k) row[out++] = in[x * 4 + k];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void saveBackBuffer(const std::string& name) {
  // KESTRUM_SHOT_FOLDER keeps the pictures after the run; otherwise they go with the test.
  const char* folder = std::getenv("KESTRUM_SHOT_FOLDER");
  std::string path = folder != nullptr ? std::string(folder) + "/" + name : scratchPath(name);
  // saveScreen reports success as the value 1.0.
  require(saveScreen(BasicString(path.c_str())) == 1.0, "saveScreen " + path);
}

}  // namespace kestrum::gfx2d_test
