// Frame capture's PNG encoding on two 1024 x 768 frames, a real one (Quendalore's grid,
// docs/quendalore.png: digits on black) and a noisy gradient that stands for a photograph as
// background: the capture's own settings (zlib's fastest level and run-length strategy, the Up
// filter) beside libpng's defaults (level 6, every filter tried on every row), which a capture
// taken each frame cannot afford. The sizes are reported as counters.
// Needs: the capture encoder, the PNG reader for the frame, libpng for the defaults.
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/capture_png.h"
#include "gfx2d/image_files.h"

namespace {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bottomUpRgb;
};

// A gradient with noise from a fixed linear congruential sequence.
const Frame& noisyFrame() {
  static Frame frame = [] {
    Frame made;
    made.width = 1024;
    made.height = 768;
    made.bottomUpRgb.resize(static_cast<size_t>(made.width) * made.height * 3);
    uint32_t noise = 1;
    for (int y = 0; y < made.height; ++y) {
      for (int x = 0; x < made.width; ++x) {
        noise = noise * 1664525u + 1013904223u;
        uint8_t* pixel = &made.bottomUpRgb[(static_cast<size_t>(y) * made.width + x) * 3];
        pixel[0] = static_cast<uint8_t>(x * 255 / made.width + (noise >> 28));
        pixel[1] = static_cast<uint8_t>(y * 255 / made.height);
        pixel[2] = static_cast<uint8_t>((x + y) / 8 + ((noise >> 20) & 7));
      }
    }
    return made;
  }();
  return frame;
}

const Frame& quendaloreFrame() {
  static Frame frame = [] {
    std::string path = __FILE__;
    path = path.substr(0, path.rfind('/')) + "/../docs/quendalore.png";
    kestrum::ImageRecord image;
    Frame loaded;
    if (!kestrum::readPng(image, path.c_str(), kestrum::kNoKeyColour)) return loaded;
    loaded.width = image.width;
    loaded.height = image.height;
    loaded.bottomUpRgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
      const uint8_t* in =
          &image.pixels[static_cast<size_t>(image.height - 1 - y) * image.width * 4];
      uint8_t* out = &loaded.bottomUpRgb[static_cast<size_t>(y) * image.width * 3];
      for (int x = 0; x < image.width; ++x) {
        out[x * 3] = in[x * 4];
        out[x * 3 + 1] = in[x * 4 + 1];
        out[x * 3 + 2] = in[x * 4 + 2];
      }
    }
    return loaded;
  }();
  return frame;
}

void appendBytes(png_structp png, png_bytep bytes, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + count);
}

void flushNothing(png_structp) {}

bool encodeWithDefaults(const Frame& frame, std::vector<uint8_t>* out) {
  out->clear();
  std::vector<png_bytep> rows(static_cast<size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
        &frame.bottomUpRgb[static_cast<size_t>(frame.height - 1 - y) * frame.width * 3]);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (!setjmp(png_jmpbuf(png))) {
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                 static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

const Frame& frameNumbered(int64_t which) { return which == 0 ? quendaloreFrame() : noisyFrame(); }

void captureSettings(benchmark::State& state) {
  const Frame& frame = frameNumbered(state.range(0));
  if (frame.width == 0) {
    state.SkipWithError("docs/quendalore.png could not be read");
    return;
  }
  std::vector<uint8_t> png;
  for (auto _ : state) {
    kestrum::encodeCapturePng(frame.bottomUpRgb.data(), frame.width, frame.height, &png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}
// Argument 0: Quendalore's grid; 1: the noisy frame.
BENCHMARK(captureSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void libpngDefaults(benchmark::State& state) {
  const Frame& frame = frameNumbered(state.range(0));
  if (frame.width == 0) {
    state.SkipWithError("docs/quendalore.png could not be read");
    return;
  }
  std::vector<uint8_t> png;
  for (auto _ : state) {
    encodeWithDefaults(frame, &png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(libpngDefaults)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
