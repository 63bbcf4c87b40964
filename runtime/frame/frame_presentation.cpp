// presentFrame and swapAndWait: the frame's steps in order, each subsystem's at-frame call at
// its place. The wait for the slot is frame_limiter's; here it gets the renderer's clock, a
// fractional sleep and the window procedure as its event dispatch. The frame capture and the
// screenshot key are read back just before the swap.
// Needs: EngineState, the renderer, every subsystem's lifecycle, window procedure, frame
// limiter, frame capture, platform sleep.
#include "frame/frame_presentation.h"

#include "engine/engine_state.h"
#include "frame/frame_capture.h"
#include "frame/frame_commands.h"
#include "frame/frame_limiter.h"
#include "frame/window_procedure.h"
#include "gfx2d/gfx2d_lifecycle.h"
#include "gfx3d/gfx3d_lifecycle.h"
#include "input/input_lifecycle.h"
#include "input/input_system.h"
#include "movie/movie_lifecycle.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_lifecycle.h"

namespace kestrum {

namespace {

class RendererHooks final : public LimiterHooks {
 public:
  explicit RendererHooks(const OpenGLVarizevu& renderer) : renderer_(renderer) {}
  double nowMs() override { return renderer_.currentTimeMs(); }
  void sleepMs(double ms) override { platform::sleepMs(ms); }
  bool dispatchOneEvent() override {
    platform::WindowEvent event;
    if (!platform::pollEvent(&event)) return false;
    windowProcedure(event);
    return true;
  }

 private:
  const OpenGLVarizevu& renderer_;
};

SleepLateness sleepLateness;

constexpr double kPauseStepMs = 100.0;

}  // namespace

double swapAndWait(OpenGLVarizevu* renderer) {
  if (renderer == nullptr) return 1.0;
  captureBeforeSwap(*renderer);
  renderer->swapBuffersAndClear();
  double start = renderer->currentTimeMs();
  RendererHooks hooks(*renderer);
  double now = waitForSlot(renderer->nextFrameTime, hooks, sleepLateness);
  renderer->nextFrameTime = nextSlotAfter(renderer->nextFrameTime, renderer->frameInterval, now);
  return now - start + 1.0;
}

void presentFrame() {
  engine.frameTimePrev = engine.frameTimeNow;
  engine.frameTimeNow = currentTimeMs();
  movie::atFrameEnd();  // background media that ended start again
  while (engine.paused == 1) {
    pumpMessages();
    platform::sleepMs(kPauseStepMs);
  }
  if (input::atFrameEnd()) endProgram();  // code 0, on the current line
  noteScreenshotKey(engine.input != nullptr && engine.input->isKeyDown(kScreenshotKey));
  gfx3d::atFrameEnd();  // an open shadow pass is finished
  swapAndWait(engine.renderer);
  renderer::atFrameStart();
  // The 3D engine's resets come before the background, which the last frame's shader would
  // otherwise draw.
  gfx3d::atFrameStart();
  gfx2d::atFrameStart();
}

double getFrameTime() {
  double elapsed = currentTimeMs() - engine.frameTimePrev;
  return elapsed <= 0.0 ? 1.0 : elapsed;
}

double getRunTime() { return currentTimeMs() - engine.startTime; }

}  // namespace kestrum
