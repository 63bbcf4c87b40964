// The frame limiter with a fake clock: the frame interval, the slot rule (whole intervals,
// missed slots skipped), and the wait that sleeps while the boundary is far, spins the last
// stretch and dispatches window events between its sleeps.
#include "frame/frame_limiter.h"
#include "frame/frame_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrum {
namespace {

// Every reading costs a little time; a sleep ends `lateness` ms late; `eventsPerSleep` window
// events arrive during each sleep.
class FakeClock final : public LimiterHooks {
 public:
  double now = 0.0;
  double readCost = 0.001;
  double lateness = 0.12;
  int eventsPerSleep = 0;
  int waitingEvents = 0;
  int dispatched = 0;
  std::vector<double> sleepEnds;
  std::vector<double> sleepRequests;

  double nowMs() override {
    now += readCost;
    return now;
  }
  void sleepMs(double ms) override {
    sleepRequests.push_back(ms);
    now += ms + lateness;
    sleepEnds.push_back(now);
    waitingEvents += eventsPerSleep;
  }
  bool dispatchOneEvent() override {
    if (waitingEvents == 0) return false;
    --waitingEvents;
    ++dispatched;
    return true;
  }
};

TEST(FrameLimiter, NextSlotMovesInWholeIntervalsAndSkipsMissedOnes) {
  const double interval = 1000.0 / 60.0;
  struct Case {
    const char* name;
    double next;
    double now;
    double expected;
  };
  const Case cases[] = {
      {"on time: one interval on", 100.0, 100.01, 100.0 + interval},
      {"50 ms frame: the boundary after now", 100.0, 150.0, 100.0 + 3 * interval},
      {"exactly on a later boundary is not skipped", 0.0, 2 * interval, 2 * interval},
      {"a long stall skips every missed slot", 0.0, 1000.5, 61 * interval},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(nextSlotAfter(c.next, interval, c.now), c.expected, 1e-9) << c.name;
  }
  // A zero interval never loops.
  EXPECT_EQ(nextSlotAfter(5.0, 0.0, 100.0), 5.0);
}

TEST(FrameLimiter, ReleasesAtTheFirstReadingPastTheBoundary) {
  FakeClock clock;
  SleepLateness lateness;
  double released = waitForSlot(16.0, clock, lateness);
  EXPECT_GT(released, 16.0);
  EXPECT_LE(released - 16.0, clock.readCost + 1e-12);
  ASSERT_FALSE(clock.sleepEnds.empty());
  for (double request : clock.sleepRequests) EXPECT_LE(request, kLimiterSleepStepMs);
  // No sleep ends past the boundary, and the spin is only the last stretch.
  EXPECT_LT(clock.sleepEnds.back(), 16.0);
  EXPECT_LE(16.0 - clock.sleepEnds.back(), SleepLateness::kCeilingMs);
}

TEST(FrameLimiter, BoundaryAlreadyPassedReleasesWithoutSleeping) {
  FakeClock clock;
  clock.now = 50.0;
  SleepLateness lateness;
  EXPECT_GT(waitForSlot(20.0, clock, lateness), 50.0);
  EXPECT_TRUE(clock.sleepRequests.empty());
}

TEST(FrameLimiter, WindowEventsAreDispatchedBetweenSleeps) {
  FakeClock clock;
  clock.eventsPerSleep = 2;
  clock.waitingEvents = 3;
  SleepLateness lateness;
  waitForSlot(16.0, clock, lateness);
  // Everything that was waiting or arrived during a sleep was handled before the release.
  EXPECT_GT(clock.sleepRequests.size(), 3u);
  EXPECT_EQ(clock.dispatched, 3 + 2 * static_cast<int>(clock.sleepRequests.size()));
}

TEST(FrameLimiter, SpinMarginLearnsFromLateSleeps) {
  FakeClock clock;
  clock.lateness = 0.7;  // a busy machine: every sleep ends 0.7 ms late
  SleepLateness lateness;
  double next = 0.0;
  int lateFrames = 0;
  for (int frame = 0; frame < 30; ++frame) {
    next += 1000.0 / 60.0;
    double released = waitForSlot(next, clock, lateness);
    if (released - next > 0.01) ++lateFrames;
  }
  // Only the first waits are caught out, while the lateness is being learnt.
  EXPECT_LE(lateFrames, 2);
  EXPECT_GE(lateness.spinMarginMs(), 0.7);
  EXPECT_LE(lateness.spinMarginMs(), SleepLateness::kCeilingMs);
}

TEST(FrameLimiter, SpinMarginFollowsTheTailOfTheLatenessNotItsStalls) {
  SleepLateness lateness;
  for (int i = 0; i < 20000; ++i) lateness.observe(0.0);
  EXPECT_DOUBLE_EQ(lateness.spinMarginMs(), SleepLateness::kFloorMs);
  // One stall of 50 ms moves the margin by one step, not to the ceiling.
  lateness.observe(50.0);
  EXPECT_LT(lateness.spinMarginMs(), SleepLateness::kFloorMs + SleepLateness::kStepMs);
  // Sleeps that are 0.1 ms late with one in fifty 0.6 ms late: the margin settles above the
  // usual lateness, covering the tail, and never passes the ceiling.
  for (int i = 0; i < 20000; ++i) lateness.observe(i % 50 == 0 ? 0.6 : 0.1);
  EXPECT_GT(lateness.spinMarginMs(), 0.3);
  EXPECT_LE(lateness.spinMarginMs(), 0.7);
  for (int i = 0; i < 20000; ++i) lateness.observe(30.0);
  EXPECT_DOUBLE_EQ(lateness.spinMarginMs(), SleepLateness::kCeilingMs);
}

// A game loop on the fake clock: frames of 1 ms, one of 50 ms. Every release lies on a slot
// boundary t0 + k * interval (within the clock's reading cost), and after the long frame no
// two releases come closer than one interval: missed slots are not caught up.
TEST(FrameLimiter, LongFrameIsFollowedByTheNextBoundaryWithoutBurst) {
  const double interval = 1000.0 / 60.0;
  FakeClock clock;
  SleepLateness lateness;
  // Context created at t0 = 0 and the first presentation made: the next slot is one interval on.
  double next = nextSlotAfter(0.0, interval, 0.0);
  std::vector<double> releases;
  for (int frame = 0; frame < 12; ++frame) {
    clock.now += (frame == 4) ? 50.0 : 1.0;  // the game's own work for this frame
    double released = waitForSlot(next, clock, lateness);
    next = nextSlotAfter(next, interval, released);
    releases.push_back(released);
  }
  for (size_t i = 0; i < releases.size(); ++i) {
    double slots = releases[i] / interval;
    double offset = releases[i] - std::floor(slots) * interval;
    if (i == 4) continue;  // the long frame itself is shown at once, off the grid
    EXPECT_LT(offset, 0.01) << "frame " << i << " released " << releases[i];
  }
  for (size_t i = 1; i < releases.size(); ++i) {
    if (i == 5) continue;  // from the off-grid long frame to the boundary after it
    EXPECT_GT(releases[i] - releases[i - 1], interval - 0.02) << "frame " << i;
  }
  // The frame after the long one is released on the first boundary after it.
  EXPECT_NEAR(releases[5], std::ceil(releases[4] / interval) * interval, 0.01);
}

}  // namespace
}  // namespace kestrum
