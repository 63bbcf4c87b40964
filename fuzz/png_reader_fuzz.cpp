// Fuzz target: the PNG reader (libpng driven as the runtime drives it) over arbitrary file bytes.
// The chunk checksums of the input are made right first: otherwise nearly every mutation dies
// at libpng's CRC check and the header and size checks behind it are never reached.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"

namespace {

uint32_t readBigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void fixChunkChecksums(std::vector<uint8_t>& bytes) {
  size_t at = 8;  // after the signature
  while (at + 12 <= bytes.size()) {
    uint32_t length = readBigEndian(bytes.data() + at);
    if (length > bytes.size() - at - 12) break;
    uLong crc = crc32(0, bytes.data() + at + 4, length + 4);
    uint8_t* out = bytes.data() + at + 8 + length;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  fixChunkChecksums(bytes);
  kestrum::ImageRecord image;
  if (kestrum::readPngBytes(image, bytes.data(), bytes.size(), kestrum::kKeyColour, "fuzz.png")) {
    size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (image.pixels.size() != expected) __builtin_trap();
  }
  return 0;
}
