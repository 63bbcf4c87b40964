// The sound slots on a hand-cranked output: loading and its clamps, pickChannel's choice of
// channel, cut-offs, rewinding, the conversion to the mix rate, and the silent game without a
// device.
#include "sound/sound_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sound_test_support.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using testing::CrankedSound;
using testing::leftOf;
using testing::pcmWav;
using testing::rightOf;
using testing::samples16;

// Each test gets a fresh CrankedSound whose output is opened by startSound(nullptr). Files live in
// a folder unique to this process and counter, and writeSound returns full paths, so the current
// directory is never changed.
class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    folder = fs::temp_directory_path() /
             ("kestrum-sound-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(folder);
    sound.system.startSound(nullptr);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // A mono 22050 Hz file of the given samples; returns its path.
  std::string writeSound(const std::string& name, const std::vector<int16_t>& samples) {
    std::string path = (folder / name).string();
    testing::writeFile(path, pcmWav(1, 22050, 16, samples16(samples)));
    return path;
  }

  fs::path folder;
  CrankedSound sound;
};

// Asking for fewer than 1 channel gives 1, asking for more than 4 gives 4, and every load leaves
// currentChannel at 0.
TEST_F(SoundSystemTest, LoadingClampsTheChannelCount) {
  std::string path = writeSound("beep.wav", {1, 2, 3});
  struct Case {
    int asked;
    int count;
  };
  for (Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{9, 4}}) {
    SoundSlot slot;
    EXPECT_EQ(loadSound(slot, sound.system, path.c_str(), c.asked), 1) << c.asked;
    EXPECT_EQ(slot.channelCount, c.count) << c.asked;
    EXPECT_EQ(slot.currentChannel, 0) << c.asked;
  }
}

// Each 4000-frame sound far outlasts the 10 frames cranked after each play, so every earlier play
// is still running at the next pick. A single channel refuses further plays with -1. With more
// channels, the picks go 0 to n-1 and then wrap, cutting off the oldest channel. At the end, every
// channel reports playing.
TEST_F(SoundSystemTest, PickChannelUsesFreeChannelsThenCutsOffTheOldest) {
  std::string path = writeSound("long.wav", std::vector<int16_t>(4000, 100));
  struct Case {
    const char* name;
    int channels;
    std::vector<int> picks;  // the answers of consecutive plays, all while earlier ones run
  };
  const Case cases[] = {
      {"one channel drops the second play", 1, {0, -1, -1}},
      {"two channels alternate, cutting off", 2, {0, 1, 0, 1}},
      {"three channels wrap to the first", 3, {0, 1, 2, 0, 1}},
      {"four channels", 4, {0, 1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    SoundSlot slot;
    ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), c.channels), 1);
    for (size_t i = 0; i < c.picks.size(); ++i) {
      EXPECT_EQ(playSound(slot, 0, 100, false), c.picks[i]) << c.name << ", play " << i;
      sound.output->crank(10);
    }
    int playing = 0;
    for (int channel = 0; channel < c.channels; ++channel) {
      playing += isChannelPlaying(slot, channel) ? 1 : 0;
    }
    EXPECT_EQ(playing, c.channels) << c.name;
  }
}

// The ramp holds the values 1 to 100, so each mixed value, which is the sum of both channels,
// shows each channel's position in the sound.
TEST_F(SoundSystemTest, ACutOffChannelRestartsFromTheBeginning) {
  std::vector<int16_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
  std::string path = writeSound("ramp.wav", ramp);
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), 2), 1);
  EXPECT_EQ(playSound(slot, 0, 100, false), 0);
  sound.output->crank(30);  // channel 0 is at frame 30
  EXPECT_EQ(playSound(slot, 0, 100, false), 1);
  sound.output->crank(5);  // channel 0 at 35, channel 1 at 5
  EXPECT_EQ(playSound(slot, 0, 100, false), 0);
  // Channel 0 starts over at 1, channel 1 goes on at 6.
  EXPECT_EQ(leftOf(sound.output->crank(2)), (std::vector<int16_t>{1 + 6, 2 + 7}));
}

// The fourth cranked frame is 0 because the three-frame sound has ended. The channel then reads as
// not playing, and a new play starts again from 5.
TEST_F(SoundSystemTest, ASoundThatEndedIsHeardAgainFromItsStart) {
  std::string path = writeSound("short.wav", {5, 6, 7});
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), 1), 1);
  ASSERT_EQ(playSound(slot, 0, 100, false), 0);
  EXPECT_EQ(leftOf(sound.output->crank(4)), (std::vector<int16_t>{5, 6, 7, 0}));
  EXPECT_FALSE(isChannelPlaying(slot, 0));
  ASSERT_EQ(playSound(slot, 0, 100, false), 0);
  EXPECT_TRUE(isChannelPlaying(slot, 0));
  EXPECT_EQ(leftOf(sound.output->crank(4)), (std::vector<int16_t>{5, 6, 7, 0}));
}

// A pan of 10000 sends everything to the right. Volume 90 is -10 dB, and 20000 * 10^(-10/20) ≈
// 6324.6, which rounds to 6325. The second play gets channel 0 because the first play's one frame
// has already ended.
TEST_F(SoundSystemTest, PlaysAtTheGivenVolumeAndPan) {
  std::string path = writeSound("level.wav", {20000});
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), 1), 1);
  ASSERT_EQ(playSound(slot, 10000, 100, false), 0);
  EXPECT_EQ(sound.output->crank(1), (std::vector<int16_t>{0, 20000}));
  ASSERT_EQ(playSound(slot, 0, 90, false), 0);  // -10 dB on both sides
  EXPECT_EQ(sound.output->crank(1), (std::vector<int16_t>{6325, 6325}));
}

TEST_F(SoundSystemTest, StopSlotStopsAndRewindsEveryChannel) {
  // Stopping after two frames must also rewind the channel, which the 1 heard on replay confirms.
  std::string path = writeSound("stop.wav", {1, 2, 3, 4, 5, 6});
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), 2), 1);
  playSound(slot, 0, 100, false);
  playSound(slot, 0, 100, false);
  sound.output->crank(2);
  stopSlot(slot);
  EXPECT_FALSE(isChannelPlaying(slot, 0));
  EXPECT_FALSE(isChannelPlaying(slot, 1));
  EXPECT_EQ(leftOf(sound.output->crank(1)), (std::vector<int16_t>{0}));
  EXPECT_EQ(playSound(slot, 0, 100, false), 1);  // the current channel, free again
  EXPECT_EQ(leftOf(sound.output->crank(1)), (std::vector<int16_t>{1}));
}

// Reloading a slot stops both running voices before the new sound is stored. A failed reload still
// drops the old sound.
TEST_F(SoundSystemTest, ReloadingReleasesTheOldSoundFirst) {
  std::string first = writeSound("first.wav", std::vector<int16_t>(1000, 111));
  std::string second = writeSound("second.wav", std::vector<int16_t>(1000, 222));
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, first.c_str(), 2), 1);
  playSound(slot, 0, 100, false);
  playSound(slot, 0, 100, false);
  ASSERT_EQ(loadSound(slot, sound.system, second.c_str(), 1), 1);
  EXPECT_EQ(sound.system.mixer.playingVoices(), 0);
  EXPECT_EQ(leftOf(sound.output->crank(1)), (std::vector<int16_t>{0}));
  EXPECT_EQ(playSound(slot, 0, 100, false), 0);
  EXPECT_EQ(leftOf(sound.output->crank(1)), (std::vector<int16_t>{222}));
  // A load that fails leaves the slot empty, the old sound gone too.
  EXPECT_EQ(loadSound(slot, sound.system, (folder / "missing.wav").c_str(), 1), 0);
  EXPECT_EQ(slot.channelCount, 0);
  EXPECT_EQ(sound.system.mixer.playingVoices(), 0);
  EXPECT_EQ(playSound(slot, 0, 100, false), -1);
}

// loadWav is called directly after fileName is changed, bypassing loadSound. The channel sits 500
// frames into a sound that now has two frames, so it must be stopped rather than left past the new
// end.
TEST_F(SoundSystemTest, ReadingAShorterFileIntoAPlayingSlotStopsItsChannels) {
  std::string longer = writeSound("longer.wav", std::vector<int16_t>(1000, 5));
  std::string shorter = writeSound("shorter.wav", {9, 8});
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, longer.c_str(), 1), 1);
  ASSERT_EQ(playSound(slot, 0, 100, false), 0);
  sound.output->crank(500);  // far past the shorter sound's end
  slot.fileName = shorter;
  ASSERT_TRUE(loadWav(slot));
  EXPECT_FALSE(isChannelPlaying(slot, 0));
  EXPECT_EQ(leftOf(sound.output->crank(1)), (std::vector<int16_t>{0}));
  ASSERT_EQ(playSound(slot, 0, 100, false), 0);
  EXPECT_EQ(leftOf(sound.output->crank(3)), (std::vector<int16_t>{9, 8, 0}));
}

// Four refusals: a RIFF/WAVE header followed by garbage, format tag 2, a missing file, and a
// directory. Each one leaves the channel count at 0, and a play on the slot returns -1.
TEST_F(SoundSystemTest, RefusedFilesLeaveTheSlotEmpty) {
  std::string notWav = (folder / "text.wav").string();
  testing::writeFile(notWav, "RIFF....WAVEnot a sound at all");
  std::string adpcm = (folder / "adpcm.wav").string();
  testing::writeFile(
      adpcm, testing::riffWave(testing::wavChunk("fmt ", testing::formatBody(2, 1, 22050, 16)) +
                               testing::wavChunk("data", samples16({1, 2}))));
  for (const std::string& path : {notWav, adpcm, (folder / "none.wav").string(), folder.string()}) {
    SoundSlot slot;
    EXPECT_EQ(loadSound(slot, sound.system, path.c_str(), 2), 0) << path;
    EXPECT_EQ(slot.channelCount, 0) << path;
    EXPECT_EQ(playSound(slot, 0, 100, false), -1) << path;
  }
}

// 1000 stereo frames at 11025 Hz become 2000 frames at 22050 Hz, and the sample keeps both
// channels.
TEST_F(SoundSystemTest, SoundsAreConvertedToTheMixRateOnce) {
  // 11025 Hz stereo: twice as many frames at 22050, both sides kept apart.
  std::string path = (folder / "half.wav").string();
  std::vector<int16_t> frames;
  for (int i = 0; i < 1000; ++i) {
    frames.push_back(8000);
    frames.push_back(-8000);
  }
  testing::writeFile(path, pcmWav(2, 11025, 16, samples16(frames)));
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), 1), 1);
  ASSERT_NE(slot.sample, nullptr);
  EXPECT_EQ(slot.sample->channels, 2);
  EXPECT_EQ(slot.sample->frameCount(), 2000);
  ASSERT_EQ(playSound(slot, 0, 100, false), 0);
  std::vector<int16_t> out = sound.output->crank(2000);
  // Away from the edges, where the resampler's filter sees only the sound, the level holds.
  for (size_t f = 100; f < 1900; ++f) {
    ASSERT_NEAR(leftOf(out)[f], 8000, 80) << f;
    ASSERT_NEAR(rightOf(out)[f], -8000, 80) << f;
  }
}

// Channel 1 plays because it took the second play. Indices below 0 or at 2 and above are outside a
// two-channel slot.
TEST_F(SoundSystemTest, ChannelsOutsideTheSlotAreNotPlaying) {
  std::string path = writeSound("range.wav", std::vector<int16_t>(100, 1));
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), 2), 1);
  playSound(slot, 0, 100, false);
  playSound(slot, 0, 100, false);
  for (int channel : {-1, 2, 3, 4, 255, 100000}) {
    EXPECT_FALSE(isChannelPlaying(slot, channel)) << channel;
  }
  EXPECT_TRUE(isChannelPlaying(slot, 1));
}

// Release must reset the channel count, currentChannel and sample, and stop the running voice.
TEST_F(SoundSystemTest, ReleasingEmptiesTheSlot) {
  std::string path = writeSound("release.wav", std::vector<int16_t>(100, 1));
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, sound.system, path.c_str(), 3), 1);
  playSound(slot, 0, 100, false);
  releaseSlot(slot);
  EXPECT_EQ(slot.channelCount, 0);
  EXPECT_EQ(slot.currentChannel, 0);
  EXPECT_EQ(slot.sample, nullptr);
  EXPECT_EQ(sound.system.mixer.playingVoices(), 0);
  EXPECT_EQ(playSound(slot, 0, 100, false), -1);
}

// With refuse set, open fails, so startSound returns 0 and hasDevice is false. A valid file then
// still fails to load, and stopSlot on the empty slot has to be harmless.
TEST(SoundSystemWithoutDevice, RunsSilently) {
  CrankedSound silent;
  silent.output->refuse = true;
  EXPECT_EQ(silent.system.startSound(nullptr), 0);
  EXPECT_FALSE(silent.system.hasDevice());
  std::string path = (fs::temp_directory_path() / "kestrum-silent.wav").string();
  testing::writeFile(path, pcmWav(1, 22050, 16, samples16({1, 2, 3})));
  SoundSlot slot;
  EXPECT_EQ(loadSound(slot, silent.system, path.c_str(), 2), 0);
  EXPECT_EQ(slot.channelCount, 0);
  EXPECT_EQ(playSound(slot, 0, 100, false), -1);
  EXPECT_FALSE(isChannelPlaying(slot, 0));
  stopSlot(slot);
  fs::remove(path);
}

// The load succeeds while the output is open. After stopSound closes it once, a play on the
// still-loaded slot returns -1.
TEST(SoundSystemWithoutDevice, ClosingTheDeviceSilencesLaterPlays) {
  CrankedSound closing;
  ASSERT_EQ(closing.system.startSound(nullptr), 1);
  std::string path = (fs::temp_directory_path() / "kestrum-closing.wav").string();
  testing::writeFile(path, pcmWav(1, 22050, 16, samples16({1, 2, 3})));
  SoundSlot slot;
  ASSERT_EQ(loadSound(slot, closing.system, path.c_str(), 1), 1);
  closing.system.stopSound();
  EXPECT_EQ(closing.output->closes, 1);
  EXPECT_EQ(playSound(slot, 0, 100, false), -1);
  fs::remove(path);
}

}  // namespace
}  // namespace kestrum
