// WAV files: a file's bytes in memory to 16-bit samples at the file's own rate, as the sound
// slots play them. A file is a "RIFF" container of type "WAVE" whose chunks are walked by their
// sizes (each odd-sized chunk is followed by one pad byte); the first "fmt " chunk describes the
// samples and the first "data" chunk after it holds them; every other chunk ("fact", "LIST",
// "cue ", ...) is skipped. Only plain PCM is read: format tag 1, or the extensible tag 0xFFFE
// naming the PCM sub-format, with 1 or 2 channels of 8 or 16 bits. 8-bit samples are unsigned
// around 128 and are widened to 16 bits as (byte - 128) * 256.
// Every size in the file is checked against the bytes present and against the largest sound
// before anything is allocated; a refused file leaves the record empty.
// Needs: core little-endian reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrum {

// The largest sound, in bytes of 16-bit samples: the biggest sample buffer the game's home
// system gave a sound (0x0FFFFFFF bytes, about 50 minutes of stereo at 22050 Hz).
inline constexpr uint64_t kMaxSoundBytes = 0x0FFFFFFF;

// The rates a sound may be stored at, in frames a second.
inline constexpr uint32_t kLowestWavRate = 100;
inline constexpr uint32_t kHighestWavRate = 200000;

// What the reader found wrong with a file, or kNone.
enum class WavFault {
  kNone,
  kNotRiffWave,  // no "RIFF" ... "WAVE" header
  kNoFormat,     // no "fmt " chunk before the data
  kShortFormat,  // a format chunk under 16 bytes, or cut off by the end of the file
  kNotPcm,       // a compressed or otherwise non-PCM format tag (u-law, ADPCM, float, ...)
  kChannels,     // not 1 or 2 channels
  kBits,         // not 8 or 16 bits per sample
  kBlockAlign,   // block alignment other than channels * bits / 8
  kRate,         // a rate outside kLowestWavRate .. kHighestWavRate
  kNoData,       // no "data" chunk
  kDataSize,     // a data size of 0, less than one frame, or past the end of the file
  kTooLong,      // more samples than kMaxSoundBytes holds
};

// One sound as stored: its channels (1 or 2), its rate, and its samples, interleaved when
// stereo, widened to 16 bits. A partial last frame of the file is dropped.
struct WavSound {
  int32_t channels = 0;
  int32_t sampleRate = 0;
  std::vector<int16_t> samples;
};

// Reads a whole WAV file from memory. On any fault the record is left empty.
WavFault readWavBytes(const uint8_t* bytes, size_t size, WavSound& sound);

// The frames of a sound: its samples over its channels (0 for an empty record).
size_t wavFrameCount(const WavSound& sound);

}  // namespace kestrum
