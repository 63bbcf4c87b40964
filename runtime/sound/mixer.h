// The mixer: voices playing shared blocks of 16-bit samples into 16-bit stereo at one rate.
// Sounds are converted to the output rate when they are loaded, so a voice steps one frame of
// its block per output frame and no sample is ever interpolated here.
// The level law, in hundredths of a decibel: a voice's volume V runs from 0 (full level) down to
// -10000 (silence); its pan P from -10000 (left only) to 10000 (right only). The left side is
// attenuated by max(P, 0), the right by -min(P, 0), and a side attenuated to a total of a gets
// the gain 10^(a / 2000); -10000 and below is silent. The curve is steep (half the volume range
// is -50 dB), and games were tuned to it. A mono block feeds both sides.
// Each output sample is the sum of every voice's sample times its gain, rounded once to the
// nearest integer and clamped to -32768 .. 32767, so a full-level voice passes through exactly
// and loud voices together clip instead of wrapping.
// Pure: no device, no lock, no clock. The sound system calls mix from the device's callback
// and changes voices only while it holds the device lock.
// Needs: nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrum {

// A sound at the output rate: samples interleaved when stereo. Shared by every voice of a slot.
struct SampleBlock {
  std::vector<int16_t> samples;
  int32_t channels = 1;  // 1 or 2

  int64_t frameCount() const {
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
};

inline constexpr int32_t kSilentLevel = -10000;
inline constexpr int32_t kFullLevel = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;

struct StereoGains {
  double left = 0.0;
  double right = 0.0;
};

// The gains of the level law for a volume and a pan in hundredths of a decibel; values outside
// their ranges are taken at the nearest end.
StereoGains gainsForLevel(int32_t volume, int32_t pan);

// One playback of a block. A voice that reaches the end of its block wraps to its start when it
// loops; otherwise it stops and is rewound, so that its next play starts from the beginning.
struct Voice {
  const SampleBlock* block = nullptr;
  int64_t position = 0;  // the next frame of the block to play
  StereoGains gains;
  bool looping = false;
  bool playing = false;
  int32_t activeIndex = -1;  // the voice's place among the mixer's playing voices, or -1
};

class Mixer {
 public:
  Mixer();

  // Starts voice from its position with the block, gains and looping it holds. A voice without
  // samples does not start. Starting a playing voice only takes its new settings.
  void play(Voice& voice);
  // Stops the voice and rewinds it to the start of its block.
  void stop(Voice& voice);
  // Writes frameCount interleaved stereo frames of every playing voice to out and moves the
  // voices on by as many frames.
  void mix(int16_t* out, int frameCount);
  int playingVoices() const { return static_cast<int>(active_.size()); }

  // Frames mixed per pass; longer requests are mixed in passes of this many.
  static constexpr int kPassFrames = 512;

 private:
  void addVoice(Voice& voice, int frames);
  void removeVoice(Voice& voice);

  std::vector<Voice*> active_;
  std::vector<double> left_;
  std::vector<double> right_;
};

}  // namespace kestrum
