// The four sound commands over EngineState's slots: their clamps and handles on a cranked
// output, then whole runs through the lifecycle on SDL's devices: the disk driver writing
// exactly the mixed samples, no device at all, and a stop while the device is mixing.
#include "sound/sound_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "sound/sound_lifecycle.h"
#include "sound/sound_system.h"
#include "sound_test_support.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using testing::CrankedOutput;
using testing::leftOf;
using testing::pcmWav;
using testing::samples16;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A folder of the test's own as the current directory, and the sound state of EngineState
// released after each test.
class SoundFolderTest : public ::testing::Test {
 protected:
  // The process id and a counter shared by every test of this fixture make each folder name
  // unique, both within one run and across runs at the same time. The folder becomes the current
  // directory so that the relative names given to loadSoundFile resolve inside it.
  void SetUp() override {
    static int counter = 0;
    folder = fs::temp_directory_path() / ("kestrum-sound-commands-" + std::to_string(::getpid()) +
                                          "-" + std::to_string(counter++));
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
  }
  // sound::stop runs first so that the next test starts with engine.sound and engine.soundSlots
  // null, as SoundCommandsBeforeStartUp asserts. The old directory is restored before remove_all
  // so the process is not left inside a deleted folder. The error_code overload keeps a failed
  // removal from throwing here.
  void TearDown() override {
    sound::stop();
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Writes a mono 22050 Hz 16-bit PCM file under a name relative to the current directory, which
  // is this test's folder.
  void writeSound(const std::string& name, const std::vector<int16_t>& samples) {
    testing::writeFile(name, pcmWav(1, 22050, 16, samples16(samples)));
  }

  fs::path folder;
  fs::path previous;
};

// EngineState's sound on an output the test cranks.
class SoundCommandsTest : public SoundFolderTest {
 protected:
  // Builds EngineState's sound by hand instead of through sound::create. The SoundSystem takes
  // ownership of the CrankedOutput through unique_ptr, startSound opens it, and the slot table has
  // kSoundSlotCount entries. TearDown's sound::stop releases all of these.
  void SetUp() override {
    SoundFolderTest::SetUp();
    output = new CrankedOutput;
    engine.sound = new SoundSystem(std::unique_ptr<AudioOutput>(output));
    engine.sound->startSound(nullptr);
    engine.soundSlots = new SoundSlot[kSoundSlotCount];
  }

  // Not an owner; the SoundSystem owns this output, and the test only keeps the pointer so it can
  // crank it.
  CrankedOutput* output = nullptr;
};

// A handle is slot * 256 + channel, so slot 5 gives 1280, 1281 and 1282. Nothing is cranked
// between the plays, so every 1000-frame play is still sounding when the next one comes.
TEST_F(SoundCommandsTest, HandlesNameTheSlotAndTheChannel) {
  writeSound("beep.wav", std::vector<int16_t>(1000, 1));
  ASSERT_EQ(loadSoundFile("beep.wav", 5, 3), 1.0);
  // Three channels played four times: the fourth cuts off channel 0 and restarts it.
  EXPECT_EQ(playSoundEffect(5, 0, 1), 5 * 256 + 0);
  EXPECT_EQ(playSoundEffect(5, 0, 1), 5 * 256 + 1);
  EXPECT_EQ(playSoundEffect(5, 0, 1), 5 * 256 + 2);
  EXPECT_EQ(playSoundEffect(5, 0, 1), 5 * 256 + 0);
  EXPECT_EQ(isSoundPlaying(5 * 256 + 2), 1.0);
  // Handle 1283 names channel 3, which a three-channel slot does not have.
  EXPECT_EQ(isSoundPlaying(5 * 256 + 3), 0.0);  // no such channel
  // A one-channel slot drops a play while it sounds.
  ASSERT_EQ(loadSoundFile("beep.wav", 6, 1), 1.0);
  EXPECT_EQ(playSoundEffect(6, 0, 1), 6 * 256);
  // -1.0 is the value playSoundEffect returns when a play fails.
  EXPECT_EQ(playSoundEffect(6, 0, 1), -1.0);
}

// Slot 500 lands on slot 127, and so does 1e12, which gives handle 127 * 256 = 32512.
TEST_F(SoundCommandsTest, SlotsAboveTheCommandRangeUseTheLastOne) {
  writeSound("beep.wav", std::vector<int16_t>(1000, 1));
  EXPECT_EQ(loadSoundFile("beep.wav", 500, 1), 1.0);
  EXPECT_EQ(engine.soundSlots[127].channelCount, 1);
  EXPECT_EQ(playSoundEffect(1e12, 0, 1), 127 * 256);
  EXPECT_EQ(isSoundPlaying(127 * 256), 1.0);
  // The handle of a slot past 127 asks an empty slot; past the table it asks nothing.
  EXPECT_EQ(isSoundPlaying(200 * 256), 0.0);
  // These values include 65536 (slot 256), huge handles and negative handles; every one of them
  // must read as not playing.
  for (double handle : {65536.0, 1e12, -1.0, -256.0, -1e12}) {
    EXPECT_EQ(isSoundPlaying(handle), 0.0) << handle;
  }
}

// Negative slots are not raised to slot 0. The loads fail, and the loop confirms that no slot in
// the table received a channel count.
TEST_F(SoundCommandsTest, NegativeSlotsReachNothing) {
  writeSound("beep.wav", {1, 2, 3});
  EXPECT_EQ(loadSoundFile("beep.wav", -1, 1), 0.0);
  EXPECT_EQ(loadSoundFile("beep.wav", -1e12, 1), 0.0);
  EXPECT_EQ(playSoundEffect(-1, 0, 1), -1.0);
  for (int slot = 0; slot < kSoundSlotCount; ++slot) {
    ASSERT_EQ(engine.soundSlots[slot].channelCount, 0) << slot;
  }
}

// The sound is a single full-scale sample, 32767, so the one cranked frame of each play shows the
// applied gain and pan directly.
TEST_F(SoundCommandsTest, VolumeAndPanAreClampedAndConverted) {
  writeSound("loud.wav", {32767});
  ASSERT_EQ(loadSoundFile("loud.wav", 5, 1), 1.0);
  struct Case {
    const char* name;
    double pan;
    double volume;
    int16_t left;
    int16_t right;
  };
  // Volume becomes whole percents, and the percent below 100 is taken as dB below full. For
  // example, 0.5 is 50 %, or -50 dB, and 32767 * 10^(-50/20) ≈ 103.6, which rounds to 104.
  // Likewise 0.999 truncates to 99 %, or -1 dB, and 32767 * 0.891 ≈ 29204.
  const Case cases[] = {
      {"half volume is -50 dB", 0, 0.5, 104, 104},
      {"full volume", 0, 1, 32767, 32767},
      {"above full", 0, 7, 32767, 32767},
      {"below silence", 0, -3, 0, 0},
      {"NaN volume is silent", 0, kNaN, 0, 0},
      {"NaN pan is centred", kNaN, 1, 32767, 32767},
      {"pan past the right", 5, 1, 0, 32767},
      {"pan past the left", -5, 1, 32767, 0},
      {"volume truncated to whole percents", 0, 0.999, 29204, 29204},  // 99 %: -1 dB
  };
  for (const Case& c : cases) {
    // The one-channel slot is free again on every pass, because the previous play's single frame
    // was already cranked out, so each play returns 1280.
    EXPECT_EQ(playSoundEffect(5, c.pan, c.volume), 5 * 256) << c.name;
    std::vector<int16_t> out = output->crank(1);
    // The tolerance of 1 absorbs rounding in the dB conversion.
    EXPECT_NEAR(out[0], c.left, 1) << c.name;
    EXPECT_NEAR(out[1], c.right, 1) << c.name;
  }
}

// Slots 0, 64 and 127 each get two channels, and slot 64 is played twice, so the handles are 0,
// 16384, 16385 and 32512.
TEST_F(SoundCommandsTest, StopAllSoundsStopsEveryCommandSlot) {
  writeSound("long.wav", std::vector<int16_t>(5000, 1));
  for (double slot : {0.0, 64.0, 127.0}) ASSERT_EQ(loadSoundFile("long.wav", slot, 2), 1.0);
  double handles[] = {playSoundEffect(0, 0, 1), playSoundEffect(64, 0, 1),
                      playSoundEffect(64, 0, 1), playSoundEffect(127, 0, 1)};
  for (double handle : handles) ASSERT_EQ(isSoundPlaying(handle), 1.0);
  stopAllSounds();
  for (double handle : handles) EXPECT_EQ(isSoundPlaying(handle), 0.0) << handle;
  // After the stop, the next mixed frame is silence.
  EXPECT_EQ(leftOf(output->crank(1)), (std::vector<int16_t>{0}));
}

// The file on disk is "Sounds/Beep.WAV", but it is asked for as "sounds\\beep.wav", with a
// backslash and different case. Both the missing file and the empty name fail with 0.0.
TEST_F(SoundCommandsTest, NamesAreResolvedAsGameNames) {
  fs::create_directories("Sounds");
  writeSound("Sounds/Beep.WAV", {1, 2, 3});
  EXPECT_EQ(loadSoundFile("sounds\\beep.wav", 0, 1), 1.0);
  EXPECT_EQ(loadSoundFile("sounds\\missing.wav", 1, 1), 0.0);
  EXPECT_EQ(loadSoundFile("", 2, 1), 0.0);
}

// This test has no fixture, so it relies on the earlier fixtures' TearDown having left the engine
// with no sound state. Each command returns its failure value, and stopping is harmless.
TEST(SoundCommandsBeforeStartUp, DoNothing) {
  ASSERT_EQ(engine.sound, nullptr);
  ASSERT_EQ(engine.soundSlots, nullptr);
  EXPECT_EQ(loadSoundFile("anything.wav", 0, 1), 0.0);
  EXPECT_EQ(playSoundEffect(0, 0, 1), -1.0);
  EXPECT_EQ(isSoundPlaying(0), 0.0);
  stopAllSounds();
  sound::stop();  // never created: nothing to release
}

// Sets an environment variable for a scope, then puts back what was there.
class ScopedVariable {
 public:
  // The old value is copied into old_ before setenv, because a later setenv may overwrite the
  // string that getenv returned. Only the name pointer is stored, so the name must outlive the
  // object; string literals do.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Polls at most 500 times at 10 ms intervals, about 5 s, then reports the final state. A false
// result means the sound never ended.
bool waitUntilSilent(double handle) {
  for (int i = 0; i < 500 && isSoundPlaying(handle) != 0.0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return isSoundPlaying(handle) == 0.0;
}

// SDL's disk driver writes the mixed output to the file named by SDL_DISKAUDIOFILE. The sample
// magnitudes are i * 7 + 1 with alternating sign: 1, -8, 15, and up to 20994 at i = 2999. No
// sample is therefore zero, so the first nonzero value in the recording marks exactly where the
// sound starts.
TEST_F(SoundFolderTest, DiskDriverRecordsSilenceThenExactlyTheSamples) {
  std::string recording = (folder / "mixed.raw").string();
  ScopedVariable driver("SDL_AUDIODRIVER", "disk");
  ScopedVariable file("SDL_DISKAUDIOFILE", recording.c_str());
  std::vector<int16_t> samples(3000);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>((i % 2 == 0 ? 1 : -1) * static_cast<int>(i * 7 + 1));
  }
  writeSound("tone.wav", samples);

  sound::create();
  sound::start();
  ASSERT_TRUE(engine.sound->hasDevice());
  ASSERT_EQ(loadSoundFile("tone.wav", 3, 1), 1.0);
  // Letting silence reach the file before the play lets the test later assert that first > 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a few buffers of silence
  double handle = playSoundEffect(3, 0, 1);
  ASSERT_EQ(handle, 3 * 256);
  ASSERT_TRUE(waitUntilSilent(handle));
  // Gives the device time to record silence after the sound before it is closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  sound::stop();

  std::string bytes = testing::readFile(recording);
  // Each stereo frame holds two 16-bit samples, which is 4 bytes.
  ASSERT_EQ(bytes.size() % 4, 0u);
  std::vector<int16_t> frames(bytes.size() / 2);
  std::memcpy(frames.data(), bytes.data(), bytes.size());
  size_t first = 0;
  while (first < frames.size() && frames[first] == 0) ++first;
  ASSERT_GT(first, 0u) << "silence first";
  // An even index is a left sample, so the sound must begin on a frame boundary.
  ASSERT_EQ(first % 2, 0u) << "the sound starts on a left sample";
  ASSERT_GE(frames.size(), first + 2 * samples.size());
  // At volume 1 and centre pan, each mono sample must come out unchanged on both sides.
  for (size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(frames[first + 2 * i], samples[i]) << "left, frame " << i;
    ASSERT_EQ(frames[first + 2 * i + 1], samples[i]) << "right, frame " << i;
  }
  for (size_t i = first + 2 * samples.size(); i < frames.size(); ++i) {
    ASSERT_EQ(frames[i], 0) << "silence after, sample " << i;
  }
}

// A driver name SDL does not know makes the device fail to open. engine.sound still exists but has
// no device, so loads fail like everything else, and stop still clears both pointers.
TEST_F(SoundFolderTest, WithoutADeviceTheGameRunsSilently) {
  ScopedVariable driver("SDL_AUDIODRIVER", "no-such-driver");
  writeSound("tone.wav", {1, 2, 3});
  sound::create();
  sound::start();
  ASSERT_NE(engine.sound, nullptr);
  EXPECT_FALSE(engine.sound->hasDevice());
  EXPECT_EQ(loadSoundFile("tone.wav", 0, 1), 0.0);
  EXPECT_EQ(playSoundEffect(0, 0, 1), -1.0);
  EXPECT_EQ(isSoundPlaying(0), 0.0);
  stopAllSounds();
  sound::stop();
  EXPECT_EQ(engine.sound, nullptr);
  EXPECT_EQ(engine.soundSlots, nullptr);
}

// 128 slots with four channels each make 512 voices. Each 22050-sample sound is still playing when
// the stop comes 30 ms later.
TEST_F(SoundFolderTest, StopWhileTheDeviceMixesReleasesEverySlot) {
  // Every reachable voice plays when the stop comes; the callback keeps mixing until the device
  // closes, after the slots are gone.
  std::vector<int16_t> samples(22050, 1000);
  writeSound("long.wav", samples);
  sound::create();
  sound::start();
  ASSERT_TRUE(engine.sound->hasDevice());
  for (int slot = 0; slot < 128; ++slot) {
    ASSERT_EQ(loadSoundFile("long.wav", slot, 4), 1.0);
    for (int play = 0; play < 4; ++play) ASSERT_GE(playSoundEffect(slot, 0, 0.3), 0.0);
  }
  EXPECT_EQ(engine.sound->mixer.playingVoices(), 512);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  sound::stop();
  EXPECT_EQ(engine.sound, nullptr);
  EXPECT_EQ(engine.soundSlots, nullptr);
  // A second stop is a no-op, because the first one already set both pointers to null.
  sound::stop();  // a second stop finds nothing
}

}  // namespace
}  // namespace kestrum
