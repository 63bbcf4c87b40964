// Image loading and archive resolution. A 1024 x 768 picture (gradients with noise, so PNG has
// real work) is loaded from PNG and BMP files into image records; the yardstick is libpng's own
// decode of the same PNG from memory. A 1000-entry archive is resolved for its last entry, and
// unpacking an entry is measured beside lzo1x_decompress_safe alone.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/files_commands.h"
#include "files/media_archive.h"
#include "files/media_resolver.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "platform/file_access.h"

namespace {

namespace fs = std::filesystem;
using kestrum::ImageRecord;

// The picture's size; setImageBytes counts 1024 x 768 x 4 = 3,145,728 decoded RGBA bytes per load.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Fixture {
  fs::path folder;
  std::string pngPath;
  std::string bmpPath;
  std::vector<uint8_t> pngBytes;
  std::string archivePath;
  std::vector<uint8_t> entryContent;

  // Makes all fixtures once: the picture as PNG and BMP, the PNG's bytes in memory, and the
  // archive file.
  Fixture() {
    folder = fs::temp_directory_path() / ("kestrum-image-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "tmp");
    ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    // A fixed seed makes the picture and the archive contents the same on every run; the picture
    // loop draws from it first, then the archive loop.
    std::mt19937 noise(1);
    ImageRecord picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Rows run top-down, four bytes per pixel: pixel (1, 1) starts at (1 x 1024 + 1) x 4 =
        // 4100. Red and green can reach 262 before the cast, which keeps the low eight bits.
        uint8_t* p = picture.pixels.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
        p[0] = static_cast<uint8_t>(x / 4 + noise() % 8);
        p[1] = static_cast<uint8_t>(y / 3 + noise() % 8);
        p[2] = static_cast<uint8_t>((x + y) / 7);
        p[3] = 255;
      }
    }
    pngPath = (folder / "picture.png").string();
    bmpPath = (folder / "picture.bmp").string();
    kestrum::writeImageRecord(pngPath.c_str(), picture);
    kestrum::writeImageRecord(bmpPath.c_str(), picture);
    // The PNG's bytes are kept so that the libpng benchmark decodes from memory and times no file
    // reading.
    kestrum::platform::readWholeFile(pngPath.c_str(), pngBytes);

    // 1000 entries of 2 KB of text each; the content of the last is 64 KB.
    std::vector<kestrum::MediaArchiveInput> inputs;
    for (int i = 0; i < 1000; ++i) {
      kestrum::MediaArchiveInput input;
      input.name = "media/file" + std::to_string(i) + ".dat";
      size_t size = i == 999 ? 65536 : 2048;
      for (size_t k = 0; k < size; ++k) {
        // Each byte is a character of the 20-byte phrase raised by 0 to 2, so the text repeats
        // loosely rather than exactly.
        input.bytes.push_back(static_cast<uint8_t>("the quick brown fox "[k % 20] + noise() % 3));
      }
      // The last entry's bytes are copied before the move, for the decompressor benchmark to pack
      // and to size its output.
      if (i == 999) entryContent = input.bytes;
      inputs.push_back(std::move(input));
    }
    std::vector<uint8_t> archive;
    kestrum::buildMediaArchive({}, inputs, true, archive);
    archivePath = (folder / "game.dat").string();
    kestrum::platform::FileHandle file = kestrum::platform::openForWriting(archivePath.c_str());
    kestrum::platform::writeFile(file, archive.data(), archive.size());
    kestrum::platform::closeFile(file);
  }
  ~Fixture() { fs::remove_all(folder); }
};

// Built on the first call, which every benchmark makes before its timed loop, and destroyed at
// program exit.
Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void setImageBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_LoadPngIntoImageRecord(benchmark::State& state) {
  Fixture& f = fixture();
  ImageRecord image;
  for (auto _ : state) {
    // The BMP benchmark passes kKeyColour here instead; both time the file read and the decode
    // together.
    if (!kestrum::readImageFile(image, f.pngPath.c_str(), kestrum::kNoKeyColour))
      state.SkipWithError("read");
    benchmark::DoNotOptimize(image.pixels.data());
  }
  setImageBytes(state);
}
BENCHMARK(BM_LoadPngIntoImageRecord)->Unit(benchmark::kMillisecond);

// libpng alone: the same file from memory straight into an RGBA buffer.
void BM_LibpngDecodeAlone(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    // Each iteration starts from a zeroed png_image with its version set, as libpng's simplified
    // API requires before reading.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, f.pngBytes.data(), f.pngBytes.size());
    // Set after begin_read, which fills in the file's own format, so libpng converts to RGBA; a
    // row stride of 0 means rows packed at width x 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
      state.SkipWithError("libpng");
    benchmark::DoNotOptimize(out.data());
  }
  setImageBytes(state);
}
BENCHMARK(BM_LibpngDecodeAlone)->Unit(benchmark::kMillisecond);

void BM_LoadBmpIntoImageRecord(benchmark::State& state) {
  Fixture& f = fixture();
  ImageRecord image;
  for (auto _ : state) {
    if (!kestrum::readImageFile(image, f.bmpPath.c_str(), kestrum::kKeyColour))
      state.SkipWithError("read");
    benchmark::DoNotOptimize(image.pixels.data());
  }
  setImageBytes(state);
}
BENCHMARK(BM_LoadBmpIntoImageRecord)->Unit(benchmark::kMillisecond);

void BM_ResolveLastOf1000Entries(benchmark::State& state) {
  Fixture& f = fixture();
  kestrum::MediaResolver resolver;
  resolver.archivePath = f.archivePath;
  std::string out;
  for (auto _ : state) {
    // Looks up the archive's last entry by name; any return other than 1 is treated as a failure.
    if (kestrum::resolveMediaFile(resolver, "media/file999.dat", out) != 1)
      state.SkipWithError("resolve");
  }
  // Cleared only after the loop, so the resolver's state carries from one iteration to the next.
  kestrum::resetMediaResolver(resolver);
}
BENCHMARK(BM_ResolveLastOf1000Entries)->Unit(benchmark::kMicrosecond);

// Unpacking the 64 KB entry (reading it from the archive included) against the decompressor
// alone on the same stream in memory.
void BM_UnpackEntry(benchmark::State& state) {
  Fixture& f = fixture();
  kestrum::platform::FileHandle file = kestrum::platform::openForReading(f.archivePath.c_str());
  int32_t dirOffset = 0;
  // The trailer gives the directory's offset, which both the directory visit and every unpack
  // need.
  kestrum::readArchiveTrailer(file, dirOffset);
  kestrum::MediaArchiveEntry last;
  // The callback copies each entry it is given into last; the entry left there is the one each
  // iteration unpacks.
  kestrum::visitArchiveDirectory(file, dirOffset, [&](const kestrum::MediaArchiveEntry& entry) {
    last = entry;
    return false;
  });
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    if (!kestrum::unpackArchiveEntry(file, dirOffset, last, bytes)) state.SkipWithError("unpack");
    benchmark::DoNotOptimize(bytes.data());
  }
  kestrum::platform::closeFile(file);
  // Counted as the entry's 65,536 unpacked bytes, the same size the decompressor benchmark
  // reports.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(f.entryContent.size()));
}
BENCHMARK(BM_UnpackEntry)->Unit(benchmark::kMicrosecond);

void BM_LzoDecompressAlone(benchmark::State& state) {
  Fixture& f = fixture();
  // LZO requires this call before compressing or decompressing.
  lzo_init();
  // Twice the input plus 64 bytes, 131,136 for the 65,536-byte entry, is above LZO1X's worst case
  // of 65,536 + 4,096 + 67 = 69,699 for incompressible input.
  std::vector<uint8_t> packed(f.entryContent.size() * 2 + 64);
  std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint packedLength = 0;
  // Compressed once outside the loop, so only decompression is timed.
  lzo1x_1_compress(f.entryContent.data(), f.entryContent.size(), packed.data(), &packedLength,
                   work.data());
  std::vector<uint8_t> out(f.entryContent.size());
  for (auto _ : state) {
    // Reset each pass: decompress_safe reads it as the room in the output and overwrites it with
    // the number of bytes produced.
    lzo_uint produced = out.size();
    lzo1x_decompress_safe(packed.data(), packedLength, out.data(), &produced, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_LzoDecompressAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
