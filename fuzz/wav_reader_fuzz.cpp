// Fuzz target: the WAV reader over arbitrary file bytes, then the conversion to the mix rate
// that loading applies to what it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio_device.h"
#include "sound/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrum::WavSound sound;
  if (kestrum::readWavBytes(data, size, sound) != kestrum::WavFault::kNone) {
    if (!sound.samples.empty() || sound.channels != 0) __builtin_trap();
    return 0;
  }
  // An accepted sound is whole frames of 1 or 2 channels and never more than the file held.
  if (sound.channels != 1 && sound.channels != 2) __builtin_trap();
  size_t frames = kestrum::wavFrameCount(sound);
  if (frames == 0 || frames * static_cast<size_t>(sound.channels) != sound.samples.size()) {
    __builtin_trap();
  }
  if (sound.samples.size() > size) __builtin_trap();
  // Long sounds at low rates grow a hundredfold in conversion; those are left to the tests, so
  // that each run stays quick.
  if (frames * kestrum::platform::kAudioRate / static_cast<size_t>(sound.sampleRate) > 1 << 18) {
    return 0;
  }
  std::vector<int16_t> converted;
  if (!kestrum::platform::convertSampleRate(sound.samples.data(), frames, sound.channels,
                                            sound.sampleRate, kestrum::platform::kAudioRate,
                                            converted)) {
    __builtin_trap();
  }
  return 0;
}
