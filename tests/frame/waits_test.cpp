// The waits' utilities that need no window: the box-overlap test, the Escape switch, and the
// waits returning when no input system exists.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"

namespace kestrum {
namespace {

// Each case runs with the boxes in both orders, so the answer must not depend on which box comes
// first. Touching edges or corners count as overlap, and a negative size spans backwards. For
// "negative width reaches back", box one at x 10 with width -10 covers 0 to 10, and box two at -5
// with width 6 covers -5 to 1. They share 0 to 1, so the expected result is 1.
TEST(BoxesOverlap, TouchingCountsAndNegativeSizesSpanBackwards) {
  struct Case {
    const char* name;
    double x1, y1, w1, h1, x2, y2, w2, h2;
    double overlap;
  } cases[] = {
      {"same box", 0, 0, 10, 10, 0, 0, 10, 10, 1},
      {"touching edges on x", 0, 0, 10, 10, 10, 0, 10, 10, 1},
      {"touching corners", 0, 0, 10, 10, 10, 10, 5, 5, 1},
      {"just apart on x", 0, 0, 10, 10, 10.001, 0, 10, 10, 0},
      {"apart on y only", 0, 0, 10, 10, 0, 20, 10, 10, 0},
      {"one inside the other", 0, 0, 100, 100, 40, 40, 2, 2, 1},
      {"negative width reaches back", 10, 0, -10, 10, -5, 0, 6, 10, 1},
      {"negative sizes apart", 10, 10, -5, -5, 0, 0, 4, 4, 0},
      {"zero-size point on the edge", 0, 0, 10, 10, 10, 5, 0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boxesOverlap(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.overlap) << c.name;
    EXPECT_EQ(boxesOverlap(c.x2, c.y2, c.w2, c.h2, c.x1, c.y1, c.w1, c.h1), c.overlap)
        << c.name << ", boxes swapped";
  }
  EXPECT_EQ(boxesOverlap(NAN, 0, 10, 10, 0, 0, 10, 10), 0.0) << "NaN overlaps nothing";
}

// setEscapeEnds reads its double as a truth value. NaN and any non-zero value, even -0.5 or 1e300,
// set engine.escapeEnds to 1. Both 0.0 and -0.0 set it to 0, because -0.0 compares equal to zero.
TEST(EscapeSwitch, NonZeroAndNaNTurnItOn) {
  struct Case {
    double flag;
    int escapeEnds;
  } cases[] = {{0.0, 0}, {1.0, 1}, {-0.5, 1}, {NAN, 1}, {-0.0, 0}, {1e300, 1}};
  for (const Case& c : cases) {
    setEscapeEnds(c.flag);
    EXPECT_EQ(engine.escapeEnds, c.escapeEnds) << c.flag;
  }
  // engine is shared by every test in the process, so the switch is left on for the tests that
  // follow.
  setEscapeEnds(1);
}

TEST(Waits, WithoutInputSystemTheyReturn) {
  // ASSERT_EQ ends the test here if an input system exists, so the waits below are only reached
  // when they have nothing to wait on.
  ASSERT_EQ(engine.input, nullptr);
  waitForAnyInput();
  waitForKey();
  waitForMouse();
  EXPECT_EQ(getWindowHandle(), nullptr);
}

}  // namespace
}  // namespace kestrum
