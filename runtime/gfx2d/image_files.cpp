// Image files: BMP and PNG into image records, captures out to BMP or PNG files.
// Files are read whole into memory and decoded from there, so a truncated file is a short
// buffer that every read checks, and the loaders read a file once for both attempts.
// libpng reports errors by a long jump: the functions that run under its jump point hold only
// plain pointers, and everything they allocate is released by the caller afterwards.
// Needs: libpng (with zlib), platform file access and replacement, game file names
// (platform/folders.h).
#include "gfx2d/image_files.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/little_endian.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"
#include "platform/folders.h"

namespace kestrum {

namespace {

int32_t colourNumber(uint8_t red, uint8_t green, uint8_t blue) {
  return red | green << 8 | blue << 16;
}

void setPixel(uint8_t* out, uint8_t red, uint8_t green, uint8_t blue, int32_t keyColour) {
  if (keyColour != kNoKeyColour && colourNumber(red, green, blue) == keyColour) {
    std::memset(out, 0, 4);
    return;
  }
  out[0] = red;
  out[1] = green;
  out[2] = blue;
  out[3] = 255;
}

// --- BMP ---------------------------------------------------------------------------------

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;

// The fields a BMP read uses, taken from the header block between byte 14 and the pixel data.
struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;
  int bytesPerPixel = 0;
  size_t rowSize = 0;
  size_t pixelOffset = 0;
  size_t paletteEntries = 0;
};

bool readBmpLayout(const uint8_t* bytes, size_t size, BmpLayout& layout) {
  if (size < kBmpFileHeaderSize || readLittle16(bytes) != 0x4D42) return false;
  uint32_t pixelOffset = readLittle32(bytes + 10);
  // The header block must hold the fields read from it (up to the bit count) and lie in the file.
  if (pixelOffset < kBmpFileHeaderSize + 16 || pixelOffset > size) return false;
  const uint8_t* info = bytes + kBmpFileHeaderSize;
  int bits = readLittle16(info + 14);
  auto width = static_cast<int32_t>(readLittle32(info + 4));
  auto height = static_cast<int32_t>(readLittle32(info + 8));
  if (bits != 8 && bits != 24 && bits != 32) return false;
  if (width < 0 || height == INT32_MIN) return false;
  if (height < 0) height = -height;  // top-down files are read bottom-up all the same

  int bytesPerPixel = bits / 8;
  uint64_t rowSize =
      (static_cast<uint64_t>(bytesPerPixel) * static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
  uint64_t available = size - pixelOffset;
  if (height > 0 && rowSize > available / static_cast<uint64_t>(height)) return false;

  layout.width = width;
  layout.height = height;
  layout.bytesPerPixel = bytesPerPixel;
  layout.rowSize = static_cast<size_t>(rowSize);
  layout.pixelOffset = pixelOffset;
  size_t paletteStart = kBmpFileHeaderSize + kBmpInfoHeaderSize;
  layout.paletteEntries = pixelOffset > paletteStart ? (pixelOffset - paletteStart) / 4 : 0;
  return true;
}

// --- PNG reading -------------------------------------------------------------------------

// Deflate cannot expand data by more than 1032 times; a PNG whose header promises more image
// data than its file could hold is refused before anything is allocated for it.
constexpr uint64_t kDeflateMaxRatio = 1032;
constexpr uint64_t kDeflateSlack = 4096;

// A 57-byte file whose text chunk claimed a gigabyte made libpng allocate and zero that much (a
// second of work) before it found the file short: its handlers of text, suggested palettes and
// calibration chunks take a chunk's length at its word, and its own limit on a chunk's memory
// does not reach them. The runtime reads none of those chunks (nor gamma, profiles or the
// like: no transformation it asks for uses them), so every ancillary chunk but the
// transparency is skipped unread, a claim past the file's end failing at once. The limits
// bound what remains: a chunk's memory, what a compressed chunk inflates to, the chunks kept,
// and each side of the image to the pixel cap (the cap on their product is checked below).
constexpr png_alloc_size_t kMostChunkBytes = png_alloc_size_t{8} << 20;
constexpr png_uint_32 kMostCachedChunks = 256;
constexpr auto kMostPngSide = static_cast<png_uint_32>(kMaxPngPixels);

void limitPngReader(png_structp png) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_malloc_max(png, kMostChunkBytes);
  png_set_chunk_cache_max(png, kMostCachedChunks);
  png_set_user_limits(png, kMostPngSide, kMostPngSide);
}

struct PngSource {
  const uint8_t* bytes;
  size_t size;
  size_t position;
};

void readPngFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->position) png_error(png, "Read past the end of the file");
  std::memcpy(out, source->bytes + source->position, count);
  source->position += count;
}

// Everything one PNG decode holds; released by releasePngDecode whatever happened.
struct PngDecode {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep data = nullptr;
  png_bytepp rows = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;
  size_t rowBytes = 0;
};

void releasePngDecode(PngDecode& decode) {
  if (decode.png != nullptr) {
    png_destroy_read_struct(&decode.png, decode.info != nullptr ? &decode.info : nullptr, nullptr);
  }
  std::free(decode.rows);
  std::free(decode.data);
  decode = PngDecode();
}

// Reads the header and sets up the transformations under libpng's jump point, then checks what
// the image will decode to. Holds nothing that needs destroying.
bool readPngHeader(PngDecode* decode, PngSource* source, const char* name) {
  decode->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (decode->png == nullptr) return false;
  decode->info = png_create_info_struct(decode->png);
  if (decode->info == nullptr) return false;
  if (setjmp(png_jmpbuf(decode->png))) return false;

  png_structp png = decode->png;
  png_infop info = decode->info;
  limitPngReader(png);
  png_set_read_fn(png, source, readPngFromMemory);
  png_read_info(png, info);

  int colourType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  uint64_t width = png_get_image_width(png, info);
  uint64_t height = png_get_image_height(png, info);
  uint64_t storedBytes =
      height * ((width * static_cast<uint64_t>(depth) * png_get_channels(png, info) + 7) / 8);

  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  int channels = png_get_channels(png, info);
  if (channels != 1 && channels != 3 && channels != 4) return false;
  depth = png_get_bit_depth(png, info);
  if (depth != 8) {
    std::printf("File %s has bit depth %d.\n", name, depth);
    std::printf("Only bit depth of 8 is supported.\n");
    return false;
  }
  colourType = png_get_color_type(png, info);
  if (colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_RGB &&
      colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
    std::printf("File %s has unsupported color type.\n", name);
    std::printf("Types GRAY, RGB and RGB_ALPHA are supported.\n");
    return false;
  }
  if (height == 0) return false;
  if (width * height > static_cast<uint64_t>(kMaxPngPixels) ||
      storedBytes > source->size * kDeflateMaxRatio + kDeflateSlack) {
    return false;
  }
  size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != width * static_cast<uint64_t>(channels)) return false;

  decode->width = static_cast<png_uint_32>(width);
  decode->height = static_cast<png_uint_32>(height);
  decode->channels = channels;
  decode->rowBytes = rowBytes;
  return true;
}

// Decodes every row into target (height x rowBytes bytes) under libpng's jump point.
bool readPngRows(PngDecode* decode, png_bytep target) {
  if (setjmp(png_jmpbuf(decode->png))) return false;
  decode->rows = static_cast<png_bytepp>(std::malloc(decode->height * sizeof(png_bytep)));
  if (decode->rows == nullptr) return false;
  for (size_t r = 0; r < decode->height; ++r) decode->rows[r] = target + r * decode->rowBytes;
  png_read_image(decode->png, decode->rows);
  return true;
}

// Widens decoded grey or RGB rows into the record's RGBA pixels.
void widenPngRows(ImageRecord& image, const PngDecode& decode, int32_t keyColour) {
  uint8_t* out = image.pixels.data();
  for (png_uint_32 r = 0; r < decode.height; ++r) {
    const uint8_t* in = decode.rows[r];
    if (decode.channels == 3) {
      for (png_uint_32 u = 0; u < decode.width; ++u, in += 3, out += 4) {
        setPixel(out, in[0], in[1], in[2], keyColour);
      }
    } else {
      for (png_uint_32 u = 0; u < decode.width; ++u, ++in, out += 4) {
        setPixel(out, *in, *in, *in, kNoKeyColour);
      }
    }
  }
}

// --- writing -----------------------------------------------------------------------------

// Pictures are written as replacements (platform/file_replacement.h): a save that fails
// halfway, on a full disk say, keeps the picture that was there instead of a cut-off file.
struct PngSink {
  platform::FileReplacement file;
};

void writePngToFile(png_structp png, png_bytep bytes, png_size_t count) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->file.write(bytes, count)) png_error(png, "Write failed");
}

void flushPng(png_structp) {}

// Encodes under libpng's jump point; rows point into a buffer the caller owns.
bool encodePng(png_structp png, png_infop info, PngSink* sink, png_bytepp rows, int32_t width,
               int32_t height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, sink, writePngToFile, flushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

bool writePng(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
              int32_t rowStride) {
  if (width <= 0 || height <= 0) return false;  // a PNG has at least one pixel
  // Blue, green, red, alpha rows from the top down; the writer is told the bytes are BGR.
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t i = 0; i < height; ++i) {
    const uint8_t* in = pixels + static_cast<size_t>(i) * static_cast<size_t>(rowStride) * 3;
    uint8_t* out =
        buffer.data() + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(width) * 4;
    rows[static_cast<size_t>(height - 1 - i)] = out;
    for (int32_t u = 0; u < width; ++u, in += 3, out += 4) {
      if (colourNumber(in[2], in[1], in[0]) == kKeyColour) {
        out[0] = 255;
        out[1] = out[2] = out[3] = 0;
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
      }
    }
  }
  PngSink sink;
  if (!sink.file.begin(path)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = info != nullptr && encodePng(png, info, &sink, rows.data(), width, height);
  if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return written && sink.file.commit();
}

bool writeBmp(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
              int32_t rowStride) {
  uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
  uint64_t fileSize = rowBytes * static_cast<uint64_t>(height) + 54;
  if (fileSize > UINT32_MAX) return false;

  std::vector<uint8_t> out(static_cast<size_t>(fileSize), 0);
  uint8_t* header = out.data();
  header[0] = 'B';
  header[1] = 'M';
  writeLittle32(header + 2, static_cast<uint32_t>(fileSize));
  writeLittle32(header + 10, 54);
  uint8_t* info = header + kBmpFileHeaderSize;
  writeLittle32(info, 40);
  writeLittle32(info + 4, static_cast<uint32_t>(width));
  writeLittle32(info + 8, static_cast<uint32_t>(height));
  writeLittle16(info + 12, 1);
  writeLittle16(info + 14, 24);
  writeLittle32(info + 24, 10000);
  writeLittle32(info + 28, 10000);
  for (int32_t k = 0; k < height; ++k) {
    std::memcpy(out.data() + 54 + static_cast<size_t>(k) * rowBytes,
                pixels + static_cast<size_t>(k) * static_cast<size_t>(rowStride) * 3,
                static_cast<size_t>(width) * 3);
  }
  return platform::replaceFileContents(path, out.data(), out.size());
}

}  // namespace

void clearImage(ImageRecord& image) {
  image.width = 0;
  image.height = 0;
  image.pixels.clear();
  image.pixels.shrink_to_fit();
}

bool readBmpBytes(ImageRecord& image, const uint8_t* bytes, size_t size, int32_t keyColour) {
  clearImage(image);
  BmpLayout layout;
  if (bytes == nullptr || !readBmpLayout(bytes, size, layout)) return false;

  // A width of 0 has rows of 0 bytes, so any height fits in the file. Such an image has no
  // pixels and is read as the empty record, so no caller walks two billion empty rows.
  if (layout.width == 0 || layout.height == 0) return true;
  std::vector<uint8_t> pixels(static_cast<size_t>(layout.width) *
                              static_cast<size_t>(layout.height) * 4);
  // The palette lies between the information header and the pixel data (possibly empty).
  const uint8_t* palette =
      layout.paletteEntries > 0 ? bytes + kBmpFileHeaderSize + kBmpInfoHeaderSize : nullptr;
  uint8_t* out = pixels.data();
  for (int32_t i = 0; i < layout.height; ++i) {
    const uint8_t* in =
        bytes + layout.pixelOffset + static_cast<size_t>(layout.height - 1 - i) * layout.rowSize;
    for (int32_t u = 0; u < layout.width; ++u, in += layout.bytesPerPixel, out += 4) {
      if (layout.bytesPerPixel == 1) {
        if (*in >= layout.paletteEntries) return false;
        const uint8_t* entry = palette + static_cast<size_t>(*in) * 4;
        setPixel(out, entry[2], entry[1], entry[0], keyColour);
      } else {
        setPixel(out, in[2], in[1], in[0], keyColour);
      }
    }
  }
  image.width = layout.width;
  image.height = layout.height;
  image.pixels.swap(pixels);
  return true;
}

bool readPngBytes(ImageRecord& image, const uint8_t* bytes, size_t size, int32_t keyColour,
                  const char* nameForMessages) {
  clearImage(image);
  if (bytes == nullptr) return false;
  PngSource source{bytes, size, 0};
  PngDecode decode;
  bool decoded = readPngHeader(&decode, &source, nameForMessages != nullptr ? nameForMessages : "");
  if (decoded) {
    image.pixels.resize(static_cast<size_t>(decode.width) * decode.height * 4);
    // RGBA rows decode straight into the record; grey and RGB rows go through a buffer.
    if (decode.channels == 4) {
      decoded = readPngRows(&decode, image.pixels.data());
    } else {
      decode.data = static_cast<png_bytep>(std::malloc(decode.height * decode.rowBytes + 72));
      decoded = decode.data != nullptr && readPngRows(&decode, decode.data);
      if (decoded) widenPngRows(image, decode, keyColour);
    }
  }
  if (decoded) {
    image.width = static_cast<int32_t>(decode.width);
    image.height = static_cast<int32_t>(decode.height);
  } else {
    clearImage(image);
  }
  releasePngDecode(decode);
  return decoded;
}

bool readBmp(ImageRecord& image, const char* path, int32_t keyColour) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !platform::readWholeFile(platform::resolveFileName(path).c_str(), bytes)) {
    clearImage(image);
    return false;
  }
  return readBmpBytes(image, bytes.data(), bytes.size(), keyColour);
}

bool readPng(ImageRecord& image, const char* path, int32_t keyColour) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !platform::readWholeFile(platform::resolveFileName(path).c_str(), bytes)) {
    clearImage(image);
    return false;
  }
  return readPngBytes(image, bytes.data(), bytes.size(), keyColour, path);
}

bool readImageFile(ImageRecord& image, const char* path, int32_t keyColour) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !platform::readWholeFile(platform::resolveFileName(path).c_str(), bytes)) {
    clearImage(image);
    return false;
  }
  return readBmpBytes(image, bytes.data(), bytes.size(), keyColour) ||
         readPngBytes(image, bytes.data(), bytes.size(), keyColour, path);
}

bool namesPngFile(const char* path) {
  if (path == nullptr) return false;
  size_t length = std::strlen(path);
  if (length <= 4) return false;
  const char* tail = path + length - 4;
  return tail[0] == '.' && (tail[1] | 0x20) == 'p' && (tail[2] | 0x20) == 'n' &&
         (tail[3] | 0x20) == 'g';
}

bool writeImageFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t rowStride) {
  if (path == nullptr || width < 0 || height < 0 || rowStride < width) return false;
  if (pixels == nullptr && width > 0 && height > 0) return false;
  std::string file = platform::resolveFileName(path);
  return namesPngFile(path) ? writePng(file.c_str(), pixels, width, height, rowStride)
                            : writeBmp(file.c_str(), pixels, width, height, rowStride);
}

bool writeImageFile(const char* path, const CaptureBuffer& capture) {
  if (capture.width < 0 || capture.height < 0 || capture.rowStride < capture.width) return false;
  size_t needed = static_cast<size_t>(capture.rowStride) * static_cast<size_t>(capture.height) * 3;
  if (capture.pixels.size() < needed) return false;
  return writeImageFile(path, capture.pixels.data(), capture.width, capture.height,
                        capture.rowStride);
}

bool writeImageRecord(const char* path, const ImageRecord& image) {
  CaptureBuffer capture;
  capture.width = capture.rowStride = image.width;
  capture.height = image.height;
  if (image.width < 0 || image.height < 0 ||
      image.pixels.size() <
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    return false;
  }
  capture.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  for (int32_t i = 0; i < image.height; ++i) {
    const uint8_t* in =
        image.pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(image.width) * 4;
    uint8_t* out = capture.pixels.data() +
                   static_cast<size_t>(image.height - 1 - i) * static_cast<size_t>(image.width) * 3;
    for (int32_t u = 0; u < image.width; ++u, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return writeImageFile(path, capture);
}

}  // namespace kestrum
