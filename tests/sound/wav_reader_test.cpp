// The WAV reader over files built in memory: what it reads from the common layouts, how 8-bit
// samples widen, and every kind of file it refuses (with the record left empty).
#include "sound/wav_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound_test_support.h"

namespace kestrum {
namespace {

using testing::formatBody;
using testing::pcmWav;
using testing::riffWave;
using testing::samples16;
using testing::wavChunk;

// Passes the string's bytes to readWavBytes and returns its fault code.
WavFault read(const std::string& file, WavSound& sound) {
  return readWavBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size(), sound);
}

// The extensible format's 24 extra bytes: valid bits, channel mask, the sub-format GUID.
std::string extensibleExtra(uint16_t validBits, const std::string& subFormatFirstTwo) {
  // The caller's two bytes choose the sub-format; the tests pass one PCM case and one float case.
  // Valid bits is written as a single byte with a zero high byte, so it only holds values below
  // 256.
  std::string extra = std::string("\x16\x00", 2) + static_cast<char>(validBits) + '\0' +
                      std::string("\x04\x00\x00\x00", 4) + subFormatFirstTwo +
                      std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  return extra;
}

// Every layout carries the same six samples, including both extremes, and must read back with
// identical channels, rate and samples.
TEST(WavReader, ReadsTheCommonLayoutsAlike) {
  const std::vector<int16_t> expected = {0, 1, -1, 32767, -32768, 1234};
  const std::string data = samples16(expected);
  const std::string plainFormat = wavChunk("fmt ", formatBody(1, 1, 22050, 16));
  struct Case {
    const char* name;
    std::string file;
  };
  // Among these cases, the pad byte after "abc" must be skipped, a declared RIFF size of 1 must
  // not cut the read short, and a chunk after the data must be ignored.
  const Case cases[] = {
      {"16-byte format", riffWave(plainFormat + wavChunk("data", data))},
      {"18-byte format",
       riffWave(wavChunk("fmt ", formatBody(1, 1, 22050, 16, 0, std::string("\0\0", 2))) +
                wavChunk("data", data))},
      {"40-byte extensible PCM",
       riffWave(wavChunk("fmt ", formatBody(0xFFFE, 1, 22050, 16, 0,
                                            extensibleExtra(16, std::string("\x01\x00", 2)))) +
                wavChunk("data", data))},
      {"fact and LIST before the data",
       riffWave(plainFormat + wavChunk("fact", std::string(4, '\x06')) +
                wavChunk("LIST", std::string(2000, 'x')) + wavChunk("data", data))},
      {"odd chunk with its pad byte",
       riffWave(wavChunk("junk", "abc") + plainFormat + wavChunk("data", data))},
      {"wrong RIFF size", [&] {
         std::string file = riffWave(plainFormat + wavChunk("data", data));
         file[4] = '\x01';
         file[5] = file[6] = file[7] = '\0';
         return file;
       }()},
      {"chunks after the data", riffWave(plainFormat + wavChunk("data", data) +
                                         wavChunk("LIST", "trailing"))},
  };
  for (const Case& c : cases) {
    WavSound sound;
    ASSERT_EQ(read(c.file, sound), WavFault::kNone) << c.name;
    EXPECT_EQ(sound.channels, 1) << c.name;
    EXPECT_EQ(sound.sampleRate, 22050) << c.name;
    EXPECT_EQ(sound.samples, expected) << c.name;
  }
}

// Each unsigned byte b becomes (b - 128) * 256. So 0x00 gives -32768, 0x80 gives 0, 0xFF gives
// 32512, 0x7F gives -256 and 0x81 gives 256.
TEST(WavReader, WidensEightBitSamplesAroundTheirMiddle) {
  WavSound sound;
  ASSERT_EQ(read(pcmWav(1, 11025, 8, std::string("\x00\x80\xFF\x7F\x81", 5)), sound),
            WavFault::kNone);
  EXPECT_EQ(sound.samples, (std::vector<int16_t>{-32768, 0, 32512, -256, 256}));
  EXPECT_EQ(sound.sampleRate, 11025);
}

// Five samples make two stereo frames and one half frame, and the half frame is dropped.
TEST(WavReader, KeepsStereoInterleavedAndDropsAPartialLastFrame) {
  // Two whole stereo frames and half of a third.
  std::string data = samples16({10, -10, 20, -20, 30});
  WavSound sound;
  ASSERT_EQ(read(pcmWav(2, 44100, 16, data), sound), WavFault::kNone);
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.samples, (std::vector<int16_t>{10, -10, 20, -20}));
  EXPECT_EQ(wavFrameCount(sound), 2u);
}

TEST(WavReader, RefusesWhatItCannotPlay) {
  const std::string data = samples16({1, 2, 3, 4});
  const std::string format = wavChunk("fmt ", formatBody(1, 1, 22050, 16));
  auto withFormat = [&](const std::string& body) {
    return riffWave(wavChunk("fmt ", body) + wavChunk("data", data));
  };
  // The data size field claims 0xFFFFFFFF bytes, but only 8 follow.
  std::string hugeData = riffWave(format + "data" + std::string("\xFF\xFF\xFF\xFF", 4) + data);
  // The 30 kept bytes are the 12-byte header, the 8-byte chunk header and 10 of the 16 format
  // bytes.
  std::string cutFormat = riffWave(wavChunk("fmt ", formatBody(1, 1, 22050, 16))).substr(0, 30);
  struct Case {
    const char* name;
    std::string file;
    WavFault fault;
  };
  // "no channels" and "12 bits" pass blockAlign 2 explicitly, so that only the channel count or
  // the bit depth is wrong. The replace at offset 12 zeroes the blockAlign field, which follows
  // tag, channels, rate and byte rate. A correct file is 52 bytes, so substr(0, 51) is one byte
  // short. One data byte is less than a 2-byte mono frame.
  const Case cases[] = {
      {"empty", "", WavFault::kNotRiffWave},
      {"not RIFF", "RIFX" + riffWave(format + wavChunk("data", data)).substr(4),
       WavFault::kNotRiffWave},
      {"not WAVE", riffWave(format + wavChunk("data", data)).replace(8, 4, "AVI "),
       WavFault::kNotRiffWave},
      {"header only", riffWave(""), WavFault::kNoFormat},
      {"data before the format", riffWave(wavChunk("data", data) + format), WavFault::kNoFormat},
      {"format chunk of 14 bytes", withFormat(formatBody(1, 1, 22050, 16).substr(0, 14)),
       WavFault::kShortFormat},
      {"format cut off by the end", cutFormat, WavFault::kShortFormat},
      {"u-law", withFormat(formatBody(7, 1, 8000, 8)), WavFault::kNotPcm},
      {"IMA ADPCM", withFormat(formatBody(0x11, 1, 22050, 16)), WavFault::kNotPcm},
      {"float", withFormat(formatBody(3, 1, 22050, 16)), WavFault::kNotPcm},
      {"extensible float",
       withFormat(
           formatBody(0xFFFE, 1, 22050, 16, 0, extensibleExtra(16, std::string("\x03\x00", 2)))),
       WavFault::kNotPcm},
      {"extensible too short", withFormat(formatBody(0xFFFE, 1, 22050, 16, 0, std::string(2, 0))),
       WavFault::kNotPcm},
      {"no channels", withFormat(formatBody(1, 0, 22050, 16, 2)), WavFault::kChannels},
      {"three channels", withFormat(formatBody(1, 3, 22050, 16)), WavFault::kChannels},
      {"12 bits", withFormat(formatBody(1, 1, 22050, 12, 2)), WavFault::kBits},
      {"24 bits", withFormat(formatBody(1, 1, 22050, 24)), WavFault::kBits},
      {"block align too large", withFormat(formatBody(1, 1, 22050, 16, 4)), WavFault::kBlockAlign},
      {"block align zero", withFormat(formatBody(1, 2, 22050, 16, 0).replace(12, 2, "\0\0", 2)),
       WavFault::kBlockAlign},
      {"rate 99", withFormat(formatBody(1, 1, 99, 16)), WavFault::kRate},
      {"rate 200001", withFormat(formatBody(1, 1, 200001, 16)), WavFault::kRate},
      {"no data chunk", riffWave(format + wavChunk("LIST", "info")), WavFault::kNoData},
      {"data size 0", riffWave(format + wavChunk("data", "")), WavFault::kDataSize},
      {"data past the end", hugeData, WavFault::kDataSize},
      {"data one byte short", riffWave(format + wavChunk("data", data)).substr(0, 51),
       WavFault::kDataSize},
      {"less than one frame", riffWave(format + wavChunk("data", "\x01")), WavFault::kDataSize},
  };
  for (const Case& c : cases) {
    WavSound sound;
    // The record is filled with stale values first, so the test can see that every refusal clears
    // it.
    sound.channels = 9;
    sound.samples = {1, 2, 3};
    EXPECT_EQ(read(c.file, sound), c.fault) << c.name;
    EXPECT_EQ(sound.channels, 0) << c.name;
    EXPECT_TRUE(sound.samples.empty()) << c.name;
  }
}

// 100 and 200000 are accepted, while 99 and 200001 are refused in the test above.
TEST(WavReader, AcceptsTheEndsOfTheRateRange) {
  for (uint32_t rate : {100u, 200000u}) {
    WavSound sound;
    EXPECT_EQ(read(pcmWav(1, rate, 16, samples16({5})), sound), WavFault::kNone) << rate;
    EXPECT_EQ(sound.sampleRate, static_cast<int32_t>(rate));
  }
}

}  // namespace
}  // namespace kestrum
