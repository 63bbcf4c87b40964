// The frame limiter at 60 Hz over 600 frames, a pure spin beside ours (sleep in short steps
// while the slot boundary is far, spin the last stretch), in one run. Each reports the release
// error against the slot boundaries (p50, p90, p99, max, in microseconds), the share of frames
// released more than 50 us late, and the CPU time per wall second in percent of a core.
// With DISPLAY set it opens a window first, so that the event dispatch between sleeps talks to
// a real X server as in a game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "frame/frame_commands.h"
#include "frame/frame_limiter.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"

namespace kestrum {
namespace {

constexpr int kFrames = 600;
constexpr double kInterval = 1000.0 / 60.0;

class RealHooks final : public LimiterHooks {
 public:
  long sleeps = 0;
  double nowMs() override { return currentTimeMs(); }
  void sleepMs(double ms) override {
    ++sleeps;
    platform::sleepMs(ms);
  }
  // Events are taken off the queue as a game would, but not acted on while measuring.
  bool dispatchOneEvent() override {
    platform::WindowEvent event;
    return platform::pollEvent(&event);
  }
};

// The limiter as a plain busy loop: dispatch whatever waits, read the clock, repeat.
double spinForSlot(double next, RealHooks& hooks) {
  for (;;) {
    if (hooks.dispatchOneEvent()) continue;
    double now = hooks.nowMs();
    if (now > next) return now;
  }
}

void ensureWindow() {
  static bool tried = false;
  if (tried || platform::environmentValue("DISPLAY") == nullptr) return;
  tried = true;
  platform::Window* window = platform::createWindow("limiter bench", 0, 0, 320, 240);
  if (window != nullptr) platform::showWindow(window);
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

template <bool kOurs>
void limiterAt60Hz(benchmark::State& state) {
  ensureWindow();
  RealHooks hooks;
  SleepLateness lateness;
  std::vector<double> errors;
  double cpuPerWall = 0.0;
  for (auto _ : state) {
    errors.clear();
    double next = currentTimeMs() + kInterval;
    double wallStart = currentTimeMs();
    std::clock_t cpuStart = std::clock();
    for (int frame = 0; frame < kFrames; ++frame) {
      double released = kOurs ? waitForSlot(next, hooks, lateness) : spinForSlot(next, hooks);
      errors.push_back(1000.0 * (released - next));  // microseconds
      next = nextSlotAfter(next, kInterval, released);
    }
    double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    cpuPerWall = cpuMs / (currentTimeMs() - wallStart);
  }
  state.counters["err_p50_us"] = percentile(errors, 0.50);
  state.counters["err_p90_us"] = percentile(errors, 0.90);
  // Frames released more than 50 us after their boundary.
  state.counters["late_pct"] =
      100.0 *
      static_cast<double>(
          std::count_if(errors.begin(), errors.end(), [](double e) { return e > 50.0; })) /
      static_cast<double>(errors.size());
  state.counters["err_p99_us"] = percentile(errors, 0.99);
  state.counters["err_max_us"] = percentile(errors, 1.0);
  state.counters["cpu_pct"] = 100.0 * cpuPerWall;
  state.counters["sleeps_per_frame"] = static_cast<double>(hooks.sleeps) / kFrames;
  state.counters["spin_margin_ms"] = lateness.spinMarginMs();
}

BENCHMARK_TEMPLATE(limiterAt60Hz, false)
    ->Name("LimiterPureSpin")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(limiterAt60Hz, true)
    ->Name("LimiterSleepThenSpin")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrum
