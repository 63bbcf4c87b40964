// Fuzz target: the BMP reader over arbitrary file bytes, with the sprite key colour so that the
// keying path runs too.
#include <cstddef>
#include <cstdint>

#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrum::ImageRecord image;
  if (kestrum::readBmpBytes(image, data, size, kestrum::kKeyColour)) {
    // A read that succeeds must have filled exactly width x height pixels.
    size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (image.pixels.size() != expected) __builtin_trap();
  }
  return 0;
}
