// The mixer called directly, sample by sample: the level law, the one rounding and the clamp,
// mono to both sides, looping seams, voices ending on their last frame, and many voices at once.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sound/wav_reader.h"
#include "sound_test_support.h"

namespace kestrum {
namespace {

using testing::leftOf;
using testing::rightOf;

SampleBlock monoBlock(std::vector<int16_t> samples) {
  SampleBlock block;
  block.channels = 1;
  block.samples = std::move(samples);
  return block;
}

// The buffer is filled with 7 before mixing, two interleaved samples per frame, so frames the
// mixer left untouched would read 7; the zeros other tests expect therefore show that it writes
// silence.
std::vector<int16_t> mixFrames(Mixer& mixer, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 7);
  mixer.mix(out.data(), frames);
  return out;
}

// The voice keeps a pointer to the block, so the block must outlive the voice's playing. Volume is
// in hundredths of a decibel.
void start(Mixer& mixer, Voice& voice, const SampleBlock& block, int32_t volume = kFullLevel,
           int32_t pan = 0, bool looping = false) {
  voice.block = &block;
  voice.gains = gainsForLevel(volume, pan);
  voice.looping = looping;
  mixer.play(voice);
}

TEST(Mixer, FullLevelCentredPassesMonoThroughToBothSides) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 12345, -54};
  SampleBlock block = monoBlock(samples);
  Mixer mixer;
  Voice voice;
  start(mixer, voice, block);
  std::vector<int16_t> out = mixFrames(mixer, static_cast<int>(samples.size()));
  EXPECT_EQ(leftOf(out), samples);
  EXPECT_EQ(rightOf(out), samples);
}

TEST(Mixer, StereoBlocksKeepTheirSides) {
  SampleBlock block;
  block.channels = 2;
  block.samples = {100, -100, 32767, -32768, 5, 6};
  Mixer mixer;
  Voice voice;
  start(mixer, voice, block);
  EXPECT_EQ(mixFrames(mixer, 3), block.samples);
}

TEST(Mixer, EightBitSamplesPlayAsTheirWidenedValues) {
  // Unsigned 8-bit bytes widen by subtracting 128 and multiplying by 256: 0x00 gives -32768, 0x80
  // gives 0 and 0xFF gives 32512. The fourth frame lies past the sound and is silent.
  std::string file = testing::pcmWav(1, 22050, 8, std::string("\x00\x80\xFF", 3));
  WavSound sound;
  ASSERT_EQ(readWavBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size(), sound),
            WavFault::kNone);
  SampleBlock block = monoBlock(sound.samples);
  Mixer mixer;
  Voice voice;
  start(mixer, voice, block);
  std::vector<int16_t> out = mixFrames(mixer, 4);
  EXPECT_EQ(out, (std::vector<int16_t>{-32768, -32768, 0, 0, 32512, 32512, 0, 0}));
}

// Worked: 90% is -1000, gain 10^-0.5 = 0.316, and 32767 * 0.316 = 10362; 50% is -5000, and 32767 *
// 10^-2.5 = 103.6, which rounds to 104.
TEST(Mixer, VolumeFollowsTheDecibelCurve) {
  // Volume percent p is p * 100 - 10000 hundredths of a decibel; gain 10^(level / 2000).
  struct Case {
    int percent;
    int16_t fromMax;  // 32767 at that level
    int16_t fromMin;  // -32768 at that level
  };
  const Case cases[] = {
      {100, 32767, -32768}, {90, 10362, -10362}, {50, 104, -104},
      {30, 10, -10},        {1, 0, 0},           {0, 0, 0},
  };
  for (const Case& c : cases) {
    SampleBlock block = monoBlock({32767, -32768});
    Mixer mixer;
    Voice voice;
    start(mixer, voice, block, c.percent * 100 - 10000);
    std::vector<int16_t> out = mixFrames(mixer, 2);
    // A tolerance of one step leaves room for how the final rounding falls.
    EXPECT_NEAR(out[0], c.fromMax, 1) << c.percent << "%";
    EXPECT_NEAR(out[2], c.fromMin, 1) << c.percent << "%";
    EXPECT_EQ(out[0], out[1]) << "centred: both sides alike at " << c.percent << "%";
  }
}

TEST(Mixer, RoundsOnceAfterSummingTheVoices) {
  // Each voice alone gives 0.316 of a step; three of them give 0.95, which rounds to 1. A mixer
  // that rounded per voice would give 0.
  SampleBlock block = monoBlock({1});
  Mixer mixer;
  Voice voices[3];
  for (Voice& voice : voices) start(mixer, voice, block, -1000);
  EXPECT_EQ(mixFrames(mixer, 1), (std::vector<int16_t>{1, 1}));
}

TEST(Mixer, PanSilencesTheFarSideAndLeavesTheNearOneFull) {
  struct Case {
    int32_t pan;
    int16_t left;
    int16_t right;
  };
  const Case checked[] = {
      {kPanRight, 0, 20000},
      {kPanLeft, 20000, 0},
      {5000, 63, 20000},     // 20000 * 10^-2.5 on the left
      {-2000, 20000, 2000},  // 20000 * 10^-1 on the right
  };
  for (const Case& c : checked) {
    SampleBlock block = monoBlock({20000});
    Mixer mixer;
    Voice voice;
    start(mixer, voice, block, kFullLevel, c.pan);
    std::vector<int16_t> out = mixFrames(mixer, 1);
    EXPECT_EQ(out[0], c.left) << "pan " << c.pan;
    EXPECT_EQ(out[1], c.right) << "pan " << c.pan;
  }
}

TEST(Mixer, LoudVoicesClampInsteadOfWrapping) {
  SampleBlock loud = monoBlock({32767, -32768, 30000});
  SampleBlock also = monoBlock({32767, -32768, 2768});
  Mixer mixer;
  Voice first;
  Voice second;
  start(mixer, first, loud);
  start(mixer, second, also);
  // The third frame sums to 30000 + 2768 = 32768, one above the largest sample, and must clamp to
  // 32767.
  EXPECT_EQ(leftOf(mixFrames(mixer, 3)), (std::vector<int16_t>{32767, -32768, 32767}));
}

TEST(Mixer, LoopingVoiceRepeatsWithoutGapOrDoubledSample) {
  // Mixed in pieces that end inside, at and across the block's seams.
  SampleBlock block = monoBlock({1, 2, 3, 4, 5});
  Mixer mixer;
  Voice voice;
  start(mixer, voice, block, kFullLevel, 0, true);
  std::vector<int16_t> heard;
  // The pieces total 617 frames, so they end at 3, 5, 12, 13, 613 and 617, some on a multiple of
  // five and some between.
  for (int piece : {3, 2, 7, 1, 600, 4}) {
    std::vector<int16_t> out = leftOf(mixFrames(mixer, piece));
    heard.insert(heard.end(), out.begin(), out.end());
  }
  for (size_t i = 0; i < heard.size(); ++i) {
    // Frame i must hear sample i mod 5 + 1; a gap or a repeated sample at a seam would shift every
    // later frame.
    ASSERT_EQ(heard[i], static_cast<int16_t>(i % 5 + 1)) << "frame " << i;
  }
  EXPECT_TRUE(voice.playing);
}

TEST(Mixer, VoiceEndingOnItsLastFrameStopsAndRewinds) {
  struct Case {
    const char* name;
    int length;
    int frames;
  };
  const Case cases[] = {
      {"ends with the pass", 512, 512},
      {"ends inside the pass", 5, 8},
      {"ends with a later pass", 700, 1024},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> samples(static_cast<size_t>(c.length));
    for (int i = 0; i < c.length; ++i)
      samples[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    SampleBlock block = monoBlock(samples);
    Mixer mixer;
    Voice voice;
    start(mixer, voice, block);
    std::vector<int16_t> out = leftOf(mixFrames(mixer, c.frames));
    // The last sample still plays in full before the voice stops.
    EXPECT_EQ(out[static_cast<size_t>(c.length) - 1], c.length) << c.name;
    for (int i = c.length; i < c.frames; ++i) {
      ASSERT_EQ(out[static_cast<size_t>(i)], 0) << c.name << " frame " << i;
    }
    // Once finished, the voice is not playing, has position 0 and no longer counts among the
    // mixer's voices.
    EXPECT_FALSE(voice.playing) << c.name;
    EXPECT_EQ(voice.position, 0) << c.name;
    EXPECT_EQ(mixer.playingVoices(), 0) << c.name;
    // Played again, it starts from its first frame.
    mixer.play(voice);
    EXPECT_EQ(leftOf(mixFrames(mixer, 2)), (std::vector<int16_t>{1, 2})) << c.name;
  }
}

TEST(Mixer, StopRewindsAndPlayingAgainDoesNotDoubleAVoice) {
  SampleBlock block = monoBlock({10, 20, 30, 40});
  Mixer mixer;
  Voice voice;
  start(mixer, voice, block);
  mixFrames(mixer, 2);
  // Play on a voice already playing neither restarts nor adds a copy: the next frame is 30 at
  // single level, not 10 and not 60.
  mixer.play(voice);  // already playing: one voice still
  EXPECT_EQ(leftOf(mixFrames(mixer, 1)), (std::vector<int16_t>{30}));
  mixer.stop(voice);
  EXPECT_FALSE(voice.playing);
  // After stop, the voice contributes nothing, and the mixer writes silence.
  EXPECT_EQ(leftOf(mixFrames(mixer, 1)), (std::vector<int16_t>{0}));
  mixer.play(voice);
  EXPECT_EQ(leftOf(mixFrames(mixer, 1)), (std::vector<int16_t>{10}));
}

// A default voice with no block and a voice on an empty block both stay stopped.
TEST(Mixer, AVoiceWithoutSamplesDoesNotStart) {
  SampleBlock empty;
  Mixer mixer;
  Voice none;
  mixer.play(none);
  Voice silent;
  start(mixer, silent, empty);
  EXPECT_FALSE(none.playing);
  EXPECT_FALSE(silent.playing);
  EXPECT_EQ(mixer.playingVoices(), 0);
}

TEST(Mixer, FiveHundredTwelveVoicesAtOnce) {
  // Voice v plays v + 1 frames of the value 1, so frame f hears the 512 - f voices still going.
  constexpr int kVoices = 512;
  // The blocks are held through unique_ptr so their addresses stay fixed while the vector grows,
  // since each voice keeps a pointer to its block.
  std::vector<std::unique_ptr<SampleBlock>> blocks;
  std::vector<Voice> voices(kVoices);
  Mixer mixer;
  for (int v = 0; v < kVoices; ++v) {
    blocks.push_back(std::make_unique<SampleBlock>(
        monoBlock(std::vector<int16_t>(static_cast<size_t>(v) + 1, 1))));
    start(mixer, voices[static_cast<size_t>(v)], *blocks.back());
  }
  EXPECT_EQ(mixer.playingVoices(), kVoices);
  std::vector<int16_t> out = mixFrames(mixer, 600);
  for (int f = 0; f < 600; ++f) {
    // Worked: frame 0 hears all 512 voices, frame 511 only the last voice with a value of 1, and
    // frames 512 to 599 are silent.
    int expected = f < kVoices ? kVoices - f : 0;
    ASSERT_EQ(out[2 * static_cast<size_t>(f)], expected) << "frame " << f;
    ASSERT_EQ(out[2 * static_cast<size_t>(f) + 1], expected) << "frame " << f;
  }
  EXPECT_EQ(mixer.playingVoices(), 0);
}

TEST(Mixer, LevelsOutsideTheirRangesTakeTheNearestEnd) {
  // A volume below the range gives zero gain on both sides.
  StereoGains quiet = gainsForLevel(-20000, 0);
  EXPECT_EQ(quiet.left, 0.0);
  EXPECT_EQ(quiet.right, 0.0);
  // A pan beyond full right silences the left, and a volume above full gives a gain of exactly 1.
  StereoGains loud = gainsForLevel(500, 99999);
  EXPECT_EQ(loud.left, 0.0);
  EXPECT_EQ(loud.right, 1.0);
}

}  // namespace
}  // namespace kestrum
