// 32 x 32 sprites drawn through drawSprite against the same number of bare immediate-mode GL
// quads with the same texture (the renderer's own limit), with blending off and on. Each
// iteration draws one batch and waits for GL to finish it; the counters give sprites per
// second and per 60 Hz frame. Needs a display: run it through scripts/run-in-xvfb.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_slots.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "renderer/texture_binding.h"
#include "renderer/texture_upload.h"

namespace kestrum {
namespace {

constexpr int kBatch = 2000;
constexpr int kSlot = 1;

OpenGLVarizevu* startRenderer() {
  static OpenGLVarizevu* renderer = [] {
    platform::Window* window = platform::createWindow("sprite_bench", 0, 0, 1024, 768);
    if (window == nullptr) {
      std::fprintf(stderr, "sprite_bench needs a display: %s\n", platform::failureReason().c_str());
      std::exit(1);
    }
    engine.windowHandle = window;
    engine.screenWidth = 1024;
    engine.screenHeight = 768;
    auto* created = new OpenGLVarizevu;
    created->createContext(window, 1024, 768, 0, 0);
    created->enterWindowed();
    engine.renderer = created;
    // A 32 x 32 sprite with a transparent corner, so the alpha test has work as in a game.
    ImageRecord image;
    image.width = image.height = 32;
    image.pixels.assign(32 * 32 * 4, 200);
    for (int k = 0; k < 4; ++k) image.pixels[k] = 0;
    uploadTexture(*created, image, 0, 0, 0, 0, &created->textureNames[kSlot][0],
                  &created->textureNames[kSlot][1], false, false);
    created->textureWidths[kSlot] = created->textureHeights[kSlot] = 32;
    created->imageWidths[kSlot] = created->imageHeights[kSlot] = 32;
    return created;
  }();
  return renderer;
}

double spriteX(int k) { return (k * 37) % 992; }
double spriteY(int k) { return (k * 53) % 736; }

void setBlending(bool on) { setAlphaMode(on ? -0.7 : 0.0); }

void report(benchmark::State& state) {
  state.counters["sprites_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
  state.counters["per_60Hz_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBatch / 60.0, benchmark::Counter::kIsRate);
}

void BM_DrawSprite(benchmark::State& state) {
  startRenderer();
  setBlending(state.range(0) != 0);
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) drawSprite(kSlot, spriteX(k), spriteY(k));
    glFinish();
  }
  report(state);
  setBlending(false);
}

void BM_BareGLQuads(benchmark::State& state) {
  OpenGLVarizevu* renderer = startRenderer();
  setBlending(state.range(0) != 0);
  forgetCachedGLState(*renderer);
  glBindTexture(GL_TEXTURE_2D, renderer->textureNames[kSlot][0]);
  glEnable(GL_TEXTURE_2D);
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) {
      float x = static_cast<float>(spriteX(k));
      float y = -static_cast<float>(spriteY(k));
      glBegin(GL_QUADS);
      glTexCoord2f(0.0f, 0.0f);
      glVertex2f(x, y - 32.0f);
      glTexCoord2f(1.0f, 0.0f);
      glVertex2f(x + 32.0f, y - 32.0f);
      glTexCoord2f(1.0f, 1.0f);
      glVertex2f(x + 32.0f, y);
      glTexCoord2f(0.0f, 1.0f);
      glVertex2f(x, y);
      glEnd();
    }
    glFinish();
  }
  report(state);
  setBlending(false);
}

// GL draws on threads of its own under llvmpipe: only the wall clock counts.
BENCHMARK(BM_DrawSprite)
    ->ArgName("blend")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BareGLQuads)
    ->ArgName("blend")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kestrum
