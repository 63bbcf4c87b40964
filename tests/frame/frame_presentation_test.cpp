// The frame and run timers read without a window: the frame time is never 0 or less.
#include "frame/frame_presentation.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"

namespace kestrum {
namespace {

TEST(FramePresentation, FrameTimeIsNeverZeroOrLess) {
  double now = currentTimeMs();
  engine.frameTimePrev = now + 1000.0;  // a presentation stamped "later" than the clock
  EXPECT_EQ(getFrameTime(), 1.0);
  engine.frameTimePrev = now - 40.0;
  EXPECT_GE(getFrameTime(), 40.0);
}

TEST(FramePresentation, RunTimeCountsFromTheStartStamp) {
  engine.startTime = currentTimeMs() - 250.0;
  EXPECT_GE(getRunTime(), 250.0);
  EXPECT_LT(getRunTime(), 10000.0);
}

}  // namespace
}  // namespace kestrum
