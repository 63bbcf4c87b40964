// The slot rule and the wait for the next slot. The wait sleeps while the boundary is far and
// spins the last stretch: a sleep ends 0.1 to 0.15 ms late here, more on a busy machine, and
// frames must leave on the slot, not after it, without a core burnt for the whole wait.
// Needs: nothing; the hooks bring the clock, the sleep and the event dispatch.
#include "frame/frame_limiter.h"

#include <algorithm>

namespace kestrum {

double nextSlotAfter(double nextFrameTime, double interval, double now) {
  double next = nextFrameTime + interval;
  if (interval > 0.0) {
    while (next < now) next += interval;
  }
  return next;
}

void SleepLateness::observe(double lateMs) {
  if (lateMs > estimateMs_) {
    estimateMs_ += kStepMs * 0.99;
  } else {
    estimateMs_ -= kStepMs * 0.01;
  }
  estimateMs_ = std::clamp(estimateMs_, 0.0, kCeilingMs);
}

double SleepLateness::spinMarginMs() const {
  // A little above the lateness estimate, so that the last sleep ends before the boundary;
  // never so little that scheduler noise alone makes a frame late.
  return std::clamp(estimateMs_ + 0.05, kFloorMs, kCeilingMs);
}

double waitForSlot(double nextFrameTime, LimiterHooks& hooks, SleepLateness& lateness) {
  for (;;) {
    while (hooks.dispatchOneEvent()) {
    }
    double now = hooks.nowMs();
    if (now > nextFrameTime) return now;
    double margin = lateness.spinMarginMs();
    double remaining = nextFrameTime - now;
    if (remaining <= margin) break;
    double request = std::min(remaining - margin, kLimiterSleepStepMs);
    hooks.sleepMs(request);
    lateness.observe(hooks.nowMs() - now - request);
  }
  for (;;) {
    double now = hooks.nowMs();
    if (now > nextFrameTime) return now;
  }
}

}  // namespace kestrum
