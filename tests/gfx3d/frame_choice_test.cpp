// The frames and blend factor a model is drawn with: plain pairs, loop runs forward and back
// with blends that wrap, clamping to the model's frames, and the game's wild numbers saturated.
#include "gfx3d/frame_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrum {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct ChoiceCase {
  const char* name;
  double from, to, blend, loop;
  int32_t frameCount;
  int32_t wantFrom, wantTo;
  float wantBlend;
};

// The drawn position along the run: F + (T - F) * t.
double drawnPosition(const FrameChoice& choice) {
  return choice.from + (choice.to - choice.from) * static_cast<double>(choice.blend);
}

TEST(FrameChoice, PairsLoopRunsClampingAndWildNumbers) {
  const ChoiceCase cases[] = {
      {"frame 3", 3, 4, 0, 0, 12, 3, 4, 0},
      {"a quarter of the way from 3 to 4", 3, 4, 0.25, 0, 12, 3, 4, 0.25f},
      {"blends beyond 1 carry on", 3, 4, 1.5, 0, 12, 3, 4, 1.5f},
      {"loop 0 to 10 at 0.55: frames 5 and 6 half and half", 0, 10, 0.55, 1, 12, 6, 5, 0.5f},
      {"loop at 0.5: frame 5", 0, 10, 0.5, 1, 12, 6, 5, 1},
      {"loop at 1.5 is loop at 0.5", 0, 10, 1.5, 1, 12, 6, 5, 1},
      {"loop at -0.25 is loop at 0.25", 0, 10, -0.25, 1, 12, 3, 2, 0.5f},
      {"loop at 1 reaches the last frame of the run", 0, 10, 1, 1, 12, 11, 10, 1},
      {"loop backwards, 10 to 0 at 0.25", 10, 0, 0.25, 1, 12, 7, 8, 0.5f},
      {"loop over one frame", 4, 4, 0.7, 1, 12, 4, 4, 0},
      {"negative frames are the first", -5, -1, 0.5, 0, 12, 0, 0, 0.5f},
      {"a loop through negative frames stays on the first", -3, 2, 0.5, 1, 12, 0, 0, 0.5f},
      {"frames past the model are the last", 20, 99, 0, 0, 12, 11, 11, 0},
      {"a model of one frame", 3, 7, 0.5, 1, 1, 0, 0, 1},
      {"frames and blend not a number", kNaN, kNaN, kNaN, 1, 12, 0, 0, 0},
      {"huge frames", 1e300, -1e300, 0.5, 0, 12, 11, 0, 0.5f},
      {"a loop over the whole 32-bit range", -1e300, 1e300, 0.75, 1, 12, 11, 11, 1},
      {"an infinite blend", 3, 4, kInfinity, 0, 12, 3, 4, 0},
      {"a blend too large for a float counts as 0", 3, 4, 1e300, 1, 12, 4, 3, 1},
  };
  for (const ChoiceCase& c : cases) {
    FrameChoice choice = chooseFrames(frameRequestFor(c.from, c.to, c.blend, c.loop), c.frameCount);
    EXPECT_EQ(choice.from, c.wantFrom) << c.name;
    EXPECT_EQ(choice.to, c.wantTo) << c.name;
    EXPECT_FLOAT_EQ(choice.blend, c.wantBlend) << c.name;
  }
}

TEST(FrameChoice, ALoopRunDrawsThePositionAlongIt) {
  // Forward and backward runs, every blend in steps of 1/64: the drawn position is
  // from + (to - from) * (blend wrapped into 0 .. 1).
  for (int from : {0, 2, 9}) {
    for (int to : {0, 3, 9}) {
      for (int step = -64; step <= 128; ++step) {
        double blend = step / 64.0;
        double wrapped = blend > 1 || blend < 0 ? std::fabs(std::fmod(blend, 1.0)) : blend;
        FrameChoice choice = chooseFrames(frameRequestFor(from, to, blend, 1), 10);
        double expected = from == to ? from : from + (to - from) * wrapped;
        EXPECT_NEAR(drawnPosition(choice), expected, 1e-5)
            << from << " to " << to << " at " << blend;
      }
    }
  }
}

TEST(FrameChoice, TheGamesLoopFlagIsAnyNumberButZero) {
  EXPECT_TRUE(frameRequestFor(0, 1, 0, 0.5).loop);
  EXPECT_TRUE(frameRequestFor(0, 1, 0, -1).loop);
  EXPECT_FALSE(frameRequestFor(0, 1, 0, 0).loop);
}

}  // namespace
}  // namespace kestrum
