// Encoding a captured frame as PNG in memory, once a frame: zlib's run-length strategy over
// rows filtered by the row above. Measured on 1024 x 768 frames (bench/frame_capture_bench):
// Quendalore's grid in about 5 ms (13 KB) where libpng's defaults take 22 ms (4.5 KB), and a
// noisy, photograph-like frame in 23 ms (1.1 MB) where the defaults take 400 ms.
// Needs: libpng, zlib's strategy names.
#include "frame/capture_png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace kestrum {

namespace {

void appendBytes(png_structp png, png_bytep bytes, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + count);
}

void flushNothing(png_structp) {}

// Encodes under libpng's jump point; rows point into the caller's buffer.
bool encodeRows(png_structp png, png_infop info, std::vector<png_bytep>& rows, int32_t width,
                int32_t height, std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendBytes, flushNothing);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool encodeCapturePng(const uint8_t* bottomUpRgb, int32_t width, int32_t height,
                      std::vector<uint8_t>* png) {
  png->clear();
  if (width <= 0 || height <= 0) return false;
  size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    // libpng only reads the rows; it takes them as non-const.
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(bottomUpRgb + static_cast<size_t>(height - 1 - y) * rowBytes);
  }
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
  bool encoded = info != nullptr && encodeRows(writer, info, rows, width, height, png);
  if (writer != nullptr) png_destroy_write_struct(&writer, info != nullptr ? &info : nullptr);
  if (!encoded) png->clear();
  return encoded;
}

}  // namespace kestrum
