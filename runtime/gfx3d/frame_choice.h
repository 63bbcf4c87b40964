// Which two animation frames a model is drawn between, and how far: the game asks for a pair of
// frames and a blend, or in loop mode for a position along the run of frames from one to the
// other, and drawing gets the frame it starts from (F), the frame it moves toward (T) and the
// blend factor t (the drawn vertex is F's + (T's - F's) * t).
//
// Loop mode: a blend outside 0 .. 1 wraps (|fmod(blend, 1)|, so 1.5 is 0.5), the position is
// p = (to - from) * blend + from in float, and the frames are the two whole frames around p,
// F the one the run comes from. Frames below 0 become 0, frames at or past the count the last.
// The game's numbers are saturated on the way in: a frame that is not a number is 0, a huge
// one the last frame, a blend that is not a finite number 0.
// Needs: number conversion.
#pragma once

#include <cstdint>

namespace kestrum {

// What the game asked for, as the runtime holds it.
struct FrameRequest {
  int32_t fromFrame = 0;
  int32_t toFrame = 0;
  float blend = 0;
  bool loop = false;
};

// The game's doubles: frames truncated and saturated, the blend as a float (0 when it is not a
// finite number), loop when the flag is not 0.
FrameRequest frameRequestFor(double fromFrame, double toFrame, double blend, double loop);

struct FrameChoice {
  int32_t from;  // F, 0 .. frameCount - 1
  int32_t to;    // T, likewise
  float blend;   // t
};

// The frames of a part with frameCount frames (at least 1).
FrameChoice chooseFrames(const FrameRequest& request, int32_t frameCount);

}  // namespace kestrum
