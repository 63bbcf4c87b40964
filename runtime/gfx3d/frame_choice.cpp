// Choosing the frames and the blend factor of a drawn model.
// Needs: number conversion.
#include "gfx3d/frame_choice.h"

#include <algorithm>
#include <cmath>

#include "core/number_conversion.h"

namespace kestrum {

namespace {

int32_t clampFrame(int64_t frame, int32_t frameCount) {
  if (frame < 0) return 0;
  if (frame >= frameCount) return frameCount - 1;
  return static_cast<int32_t>(frame);
}

}  // namespace

FrameRequest frameRequestFor(double fromFrame, double toFrame, double blend, double loop) {
  FrameRequest request;
  request.fromFrame = saturateToInt32(fromFrame);
  request.toFrame = saturateToInt32(toFrame);
  float t = static_cast<float>(blend);
  request.blend = std::isfinite(t) ? t : 0.0f;
  request.loop = loop != 0.0;
  return request;
}

FrameChoice chooseFrames(const FrameRequest& request, int32_t frameCount) {
  frameCount = std::max(frameCount, 1);
  int64_t from = request.fromFrame;
  int64_t to = request.toFrame;
  float t = request.blend;
  if (request.loop) {
    if (t > 1.0f || t < 0.0f) t = std::fabs(std::fmod(t, 1.0f));
    // In float, as the runs games were tuned on were computed; the difference of two frames
    // is taken in 64 bits, where it cannot overflow.
    float p = static_cast<float>(to - from) * t + static_cast<float>(from);
    int64_t i = saturateToInt32(std::floor(p));
    float fraction = p - static_cast<float>(i);
    if (from < to) {
      to = i;
      from = i + 1;
      t = 1.0f - fraction;
    } else if (to < from) {
      to = i + 1;
      from = i;
      t = fraction;
    } else {
      t = 0.0f;
    }
  }
  return FrameChoice{clampFrame(from, frameCount), clampFrame(to, frameCount), t};
}

}  // namespace kestrum
