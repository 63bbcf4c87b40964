// Mixing voices: the level law, the per-voice accumulation and the one rounding at the end.
// The sums are kept in doubles, left and right apart, so that any number of voices adds up
// exactly enough for the single rounding to be the only one, and so that the inner loops run
// over plain arrays that the compiler turns into vector code.
// Needs: nothing.
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace kestrum {

namespace {

// The accumulation runs in groups of this many frames with a fixed trip count: the compiler
// vectorizes those at the runtime's optimisation level, where it leaves a loop of unknown length
// scalar. The few frames after the last whole group are added one by one.
constexpr int kGroupFrames = 8;

double gainOf(int32_t level) {
  if (level <= kSilentLevel) return 0.0;
  return std::pow(10.0, static_cast<double>(level) / 2000.0);
}

void accumulateMono(const int16_t* __restrict samples, int64_t frames, StereoGains gains,
                    double* __restrict left, double* __restrict right) {
  const double gainLeft = gains.left;
  const double gainRight = gains.right;
  int64_t i = 0;
  for (; i + kGroupFrames <= frames; i += kGroupFrames) {
    for (int k = 0; k < kGroupFrames; ++k) {
      double sample = samples[i + k];
      left[i + k] += sample * gainLeft;
      right[i + k] += sample * gainRight;
    }
  }
  for (; i < frames; ++i) {
    double sample = samples[i];
    left[i] += sample * gainLeft;
    right[i] += sample * gainRight;
  }
}

void accumulateStereo(const int16_t* __restrict samples, int64_t frames, StereoGains gains,
                      double* __restrict left, double* __restrict right) {
  const double gainLeft = gains.left;
  const double gainRight = gains.right;
  int64_t i = 0;
  for (; i + kGroupFrames <= frames; i += kGroupFrames) {
    for (int k = 0; k < kGroupFrames; ++k) {
      left[i + k] += samples[2 * (i + k)] * gainLeft;
      right[i + k] += samples[2 * (i + k) + 1] * gainRight;
    }
  }
  for (; i < frames; ++i) {
    left[i] += samples[2 * i] * gainLeft;
    right[i] += samples[2 * i + 1] * gainRight;
  }
}

// The one rounding: to the nearest integer (halves to even), after the clamp.
int16_t outputSample(double sum) {
  return static_cast<int16_t>(std::lrint(std::clamp(sum, -32768.0, 32767.0)));
}

}  // namespace

StereoGains gainsForLevel(int32_t volume, int32_t pan) {
  volume = std::clamp(volume, kSilentLevel, kFullLevel);
  pan = std::clamp(pan, kPanLeft, kPanRight);
  StereoGains gains;
  gains.left = gainOf(volume - std::max(pan, 0));
  gains.right = gainOf(volume + std::min(pan, 0));
  return gains;
}

Mixer::Mixer() : left_(kPassFrames), right_(kPassFrames) {
  // Every voice of the 256 slots at once, so that starting voices never has to grow the list.
  active_.reserve(1024);
}

void Mixer::play(Voice& voice) {
  if (voice.block == nullptr || voice.block->frameCount() == 0) return;
  if (voice.position < 0 || voice.position >= voice.block->frameCount()) voice.position = 0;
  voice.playing = true;
  if (voice.activeIndex < 0) {
    voice.activeIndex = static_cast<int32_t>(active_.size());
    active_.push_back(&voice);
  }
}

void Mixer::stop(Voice& voice) {
  if (voice.activeIndex >= 0) removeVoice(voice);
  voice.playing = false;
  voice.position = 0;
}

void Mixer::removeVoice(Voice& voice) {
  Voice* last = active_.back();
  active_[static_cast<size_t>(voice.activeIndex)] = last;
  last->activeIndex = voice.activeIndex;
  active_.pop_back();
  voice.activeIndex = -1;
}

// Adds frames of the voice to the pass, wrapping or ending at the end of its block. A voice
// whose last frame is the pass's last frame ends in this pass, not the next.
void Mixer::addVoice(Voice& voice, int frames) {
  const SampleBlock& block = *voice.block;
  const int64_t length = block.frameCount();
  const bool audible = voice.gains.left != 0.0 || voice.gains.right != 0.0;
  int64_t done = 0;
  while (done < frames) {
    int64_t count = std::min<int64_t>(frames - done, length - voice.position);
    if (audible) {
      const int16_t* samples = block.samples.data() + voice.position * block.channels;
      if (block.channels == 2) {
        accumulateStereo(samples, count, voice.gains, left_.data() + done, right_.data() + done);
      } else {
        accumulateMono(samples, count, voice.gains, left_.data() + done, right_.data() + done);
      }
    }
    voice.position += count;
    done += count;
    if (voice.position == length) {
      voice.position = 0;
      if (!voice.looping) {
        voice.playing = false;
        return;
      }
    }
  }
}

void Mixer::mix(int16_t* out, int frameCount) {
  while (frameCount > 0) {
    int frames = std::min(frameCount, kPassFrames);
    std::fill_n(left_.begin(), frames, 0.0);
    std::fill_n(right_.begin(), frames, 0.0);
    for (size_t i = 0; i < active_.size();) {
      Voice& voice = *active_[i];
      addVoice(voice, frames);
      if (voice.playing) {
        ++i;
      } else {
        removeVoice(voice);  // the last voice moves into place i and is mixed next
      }
    }
    for (int f = 0; f < frames; ++f) {
      out[2 * f] = outputSample(left_[static_cast<size_t>(f)]);
      out[2 * f + 1] = outputSample(right_[static_cast<size_t>(f)]);
    }
    out += 2 * frames;
    frameCount -= frames;
  }
}

}  // namespace kestrum
