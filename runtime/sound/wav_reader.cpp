// Reading WAV files: the chunk walk, the format checks, and widening the samples. All offsets
// are 64-bit and compared against the bytes left, so no chunk size can carry a read outside the
// file.
// Needs: core little-endian reading.
#include "sound/wav_reader.h"

#include <cstring>

#include "core/little_endian.h"

namespace kestrum {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kPlainFormatSize = 16;
constexpr uint32_t kExtensibleFormatSize = 40;
constexpr uint16_t kExtensibleExtraSize = 22;

// The extensible format's sub-format for PCM, as its 16 bytes are stored.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct WavFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

struct Chunk {
  const uint8_t* id = nullptr;
  uint64_t bodyOffset = 0;
  uint64_t size = 0;
};

bool hasId(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

bool isPcmTag(const uint8_t* body, uint64_t size) {
  uint16_t tag = readLittle16(body);
  if (tag == kTagPcm) return true;
  if (tag != kTagExtensible || size < kExtensibleFormatSize) return false;
  return readLittle16(body + 16) >= kExtensibleExtraSize &&
         std::memcmp(body + 24, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

// The checks in the order a reader meets the fields; the first that fails names the fault.
WavFault readFormat(const uint8_t* body, uint64_t size, WavFormat& format) {
  if (size < kPlainFormatSize) return WavFault::kShortFormat;
  format.tag = readLittle16(body);
  format.channels = readLittle16(body + 2);
  format.sampleRate = readLittle32(body + 4);
  format.blockAlign = readLittle16(body + 12);
  format.bitsPerSample = readLittle16(body + 14);
  if (!isPcmTag(body, size)) return WavFault::kNotPcm;
  if (format.channels != 1 && format.channels != 2) return WavFault::kChannels;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return WavFault::kBits;
  if (format.blockAlign != format.channels * format.bitsPerSample / 8) return WavFault::kBlockAlign;
  if (format.sampleRate < kLowestWavRate || format.sampleRate > kHighestWavRate) {
    return WavFault::kRate;
  }
  return WavFault::kNone;
}

// The chunk header at offset, or false when fewer than 8 bytes are left for it.
bool chunkAt(const uint8_t* bytes, uint64_t size, uint64_t offset, Chunk& chunk) {
  if (offset > size || size - offset < 8) return false;
  chunk.id = bytes + offset;
  chunk.size = readLittle32(bytes + offset + 4);
  chunk.bodyOffset = offset + 8;
  return true;
}

uint64_t nextChunkOffset(const Chunk& chunk) {
  return chunk.bodyOffset + chunk.size + (chunk.size & 1);
}

void widenSamples(const uint8_t* data, const WavFormat& format, size_t frames,
                  std::vector<int16_t>& samples) {
  size_t count = frames * format.channels;
  samples.resize(count);
  if (format.bitsPerSample == 8) {
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < count; ++i)
      samples[i] = static_cast<int16_t>(readLittle16(data + 2 * i));
  }
}

WavFault readWav(const uint8_t* bytes, size_t size, WavSound& sound) {
  if (bytes == nullptr || size < 12 || !hasId(bytes, "RIFF") || !hasId(bytes + 8, "WAVE")) {
    return WavFault::kNotRiffWave;
  }
  // The RIFF size is not trusted: files that get it wrong are common, and the walk stops at the
  // file's real end anyway.
  WavFormat format;
  bool haveFormat = false;
  Chunk chunk;
  for (uint64_t offset = 12; chunkAt(bytes, size, offset, chunk); offset = nextChunkOffset(chunk)) {
    uint64_t left = size - chunk.bodyOffset;
    if (hasId(chunk.id, "fmt ") && !haveFormat) {
      if (chunk.size > left) return WavFault::kShortFormat;
      WavFault fault = readFormat(bytes + chunk.bodyOffset, chunk.size, format);
      if (fault != WavFault::kNone) return fault;
      haveFormat = true;
    } else if (hasId(chunk.id, "data")) {
      if (!haveFormat) return WavFault::kNoFormat;
      if (chunk.size == 0 || chunk.size > left) return WavFault::kDataSize;
      uint64_t frames = chunk.size / format.blockAlign;
      if (frames == 0) return WavFault::kDataSize;
      if (frames * format.channels * sizeof(int16_t) > kMaxSoundBytes) return WavFault::kTooLong;
      widenSamples(bytes + chunk.bodyOffset, format, static_cast<size_t>(frames), sound.samples);
      sound.channels = format.channels;
      sound.sampleRate = static_cast<int32_t>(format.sampleRate);
      return WavFault::kNone;
    }
  }
  return haveFormat ? WavFault::kNoData : WavFault::kNoFormat;
}

}  // namespace

WavFault readWavBytes(const uint8_t* bytes, size_t size, WavSound& sound) {
  sound = WavSound{};
  WavFault fault = readWav(bytes, size, sound);
  if (fault != WavFault::kNone) sound = WavSound{};
  return fault;
}

size_t wavFrameCount(const WavSound& sound) {
  if (sound.channels <= 0) return 0;
  return sound.samples.size() / static_cast<size_t>(sound.channels);
}

}  // namespace kestrum
