// Image files: the BMP and PNG readers that fill an image record, and the writer that stores
// a screen or sprite capture as BMP or PNG (chosen by the name). Every image the runtime loads
// goes through the readers, BMP first, then PNG: the content decides, not the name.
// Readers check every size, offset and index from the file before using it and fail the read
// rather than clamp. Needs: libpng (with zlib), platform file access and game file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/image_record.h"

namespace kestrum {

// A PNG decodes to at most this many pixels. Its header can claim any size while its data is a
// few bytes; this keeps such a file from claiming gigabytes. (8192 x 8192)
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 26;

void clearImage(ImageRecord& image);

// Readers: true on success; on failure the record is left empty. keyColour is a colour number
// (red + green * 256 + blue * 65536) whose pixels become transparent black, or -1 for none.
// A path is a game file name (backslashes and any case are accepted).
bool readBmp(ImageRecord& image, const char* path, int32_t keyColour);
bool readPng(ImageRecord& image, const char* path, int32_t keyColour);
// The same over a file's bytes in memory.
bool readBmpBytes(ImageRecord& image, const uint8_t* bytes, size_t size, int32_t keyColour);
bool readPngBytes(ImageRecord& image, const uint8_t* bytes, size_t size, int32_t keyColour,
                  const char* nameForMessages);
// The loaders' reading: the file is read once and tried as BMP, then as PNG.
bool readImageFile(ImageRecord& image, const char* path, int32_t keyColour);

// A capture as GL reads pixels back: 3-byte blue, green, red pixels, rows from the bottom up,
// rowStride pixels from one row to the next (pack alignment 1).
struct CaptureBuffer {
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowStride = 0;
  std::vector<uint8_t> pixels;
};

// True when the name ends in ".png" in any case (and is longer than 4 characters).
bool namesPngFile(const char* path);

// Writes width x height pixels of a capture: PNG for a name ending in ".png", else BMP. A pixel
// of the key colour becomes transparent in a PNG. True when the whole file was written.
bool writeImageFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t rowStride);
bool writeImageFile(const char* path, const CaptureBuffer& capture);
// An image record turned into a capture (its alpha dropped) and written the same way.
bool writeImageRecord(const char* path, const ImageRecord& image);

}  // namespace kestrum
