// The frame limiter: the slot rule and the wait for the next slot. The slot arithmetic is a
// pure function of clock readings, and the wait reads its clock, sleeps and dispatches events
// through hooks, so that tests drive both with a fake clock.
// Needs: nothing below it; frame presentation supplies the real clock, sleep and events.
#pragma once

namespace kestrum {

// The next frame time after a frame released at now: one interval on, then whole intervals
// more while it is still before now. Missed slots are skipped, never caught up.
double nextSlotAfter(double nextFrameTime, double interval, double now);

// How late a sleep ends on this machine, learnt from the sleeps themselves: a running estimate
// of the 99th percentile of the lateness. A late sleep moves it up by a fixed step and an
// on-time one down by a hundredth of that, so it settles where one sleep in a hundred is later,
// and a single stall of the whole process (which no spin would have saved) moves it one step.
class SleepLateness {
 public:
  void observe(double lateMs);
  // The stretch before a slot boundary that is spun instead of slept.
  double spinMarginMs() const;

  static constexpr double kInitialMs = 0.5;
  static constexpr double kStepMs = 0.05;
  static constexpr double kFloorMs = 0.2;
  // On a machine so busy that sleeps end a millisecond late, spinning longer buys little (the
  // spinning thread is preempted too) and costs the other programs a core's share.
  static constexpr double kCeilingMs = 1.0;

 private:
  double estimateMs_ = kInitialMs;
};

struct LimiterHooks {
  virtual ~LimiterHooks() = default;
  virtual double nowMs() = 0;
  virtual void sleepMs(double ms) = 0;
  // Takes one waiting window event off the queue and handles it; false when none waits.
  virtual bool dispatchOneEvent() = 0;
};

// The longest single sleep: window events wait at most this long while the limiter sleeps.
inline constexpr double kLimiterSleepStepMs = 2.0;

// Waits until the clock passes nextFrameTime and returns the first reading past it. While the
// boundary is further off than the spin margin it sleeps in steps of at most
// kLimiterSleepStepMs and dispatches every waiting event between them; then it spins on the
// clock alone for the last stretch, since a sleep there would end after the boundary.
double waitForSlot(double nextFrameTime, LimiterHooks& hooks, SleepLateness& lateness);

}  // namespace kestrum
