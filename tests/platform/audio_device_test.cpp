// The audio door: the device's callback format and lock on SDL's silent driver, the refusal
// without a device, and rate conversion that keeps a sound's length and level.
#include "platform/audio_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace kestrum::platform {
namespace {

// Atomic because the callback runs on the audio thread while the test thread reads these counts.
struct Calls {
  std::atomic<int> count{0};
  std::atomic<int> lastFrames{0};
};

void countCall(void* context, int16_t* frames, int frameCount) {
  auto* calls = static_cast<Calls*>(context);
  // Samples are interleaved, so a buffer holds frameCount times kAudioChannels values, and every
  // one is set to silence.
  for (int i = 0; i < frameCount * kAudioChannels; ++i) frames[i] = 0;
  calls->lastFrames = frameCount;
  ++calls->count;
}

bool waitForCalls(const Calls& calls, int count) {
  // Polls every 5 ms, up to 400 times, so it gives up after about two seconds.
  for (int i = 0; i < 400 && calls.count < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return calls.count >= count;
}

TEST(AudioDevice, CallsBackWithWholeBuffersAndHoldsOffWhileLocked) {
  // SDL's dummy driver calls back on a timer without any sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Calls calls;
  AudioDevice* device = openAudioDevice(countCall, &calls);
  ASSERT_NE(device, nullptr) << audioFailureReason();
  ASSERT_TRUE(waitForCalls(calls, 2));
  // Each callback asks for a whole buffer of kAudioBufferFrames frames.
  EXPECT_EQ(calls.lastFrames, kAudioBufferFrames);
  lockAudioDevice(device);
  int held = calls.count;
  // Three buffer periods pass with the lock held.
  std::this_thread::sleep_for(std::chrono::milliseconds(75));
  // While the device is locked, no callback may start.
  EXPECT_EQ(calls.count, held);
  unlockAudioDevice(device);
  EXPECT_TRUE(waitForCalls(calls, held + 1));
  closeAudioDevice(device);
  int closed = calls.count;
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // Once the device is closed, no more callbacks may arrive.
  EXPECT_EQ(calls.count, closed);
}

TEST(AudioDevice, WithoutADriverThereIsNoDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Calls calls;
  EXPECT_EQ(openAudioDevice(countCall, &calls), nullptr);
  EXPECT_FALSE(audioFailureReason().empty());
  // Puts the dummy driver back for the tests that follow.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A null device must be accepted by lock, unlock and close.
  lockAudioDevice(nullptr);
  unlockAudioDevice(nullptr);
  closeAudioDevice(nullptr);
}

TEST(AudioDevice, ConversionKeepsTheLengthAndTheLevel) {
  const int rates[] = {100, 8000, 11025, 22049, 22051, 44100, 48000, 200000};
  const size_t lengths[] = {1, 2, 3, 1000, 4097};
  for (int rate : rates) {
    for (int channels : {1, 2}) {
      for (size_t frames : lengths) {
        std::vector<int16_t> in(frames * static_cast<size_t>(channels));
        // A constant level, left +6000 and right -6000 in stereo, so the converted middle must
        // stay within 1% of it.
        for (size_t i = 0; i < in.size(); ++i) in[i] = (i % 2 == 0 || channels == 1) ? 6000 : -6000;
        std::vector<int16_t> out;
        ASSERT_TRUE(convertSampleRate(in.data(), frames, channels, rate, kAudioRate, out))
            << rate << " Hz, " << frames << " frames";
        // A ceiling division, so even a single input frame yields at least one output frame at any
        // rate.
        uint64_t expected = (frames * uint64_t{kAudioRate} + static_cast<uint64_t>(rate) - 1) /
                            static_cast<uint64_t>(rate);
        ASSERT_EQ(out.size(), expected * static_cast<size_t>(channels))
            << rate << " Hz, " << channels << " channels, " << frames << " frames";
        if (frames < 1000) continue;
        // The middle half, away from the filter's reach past either end, holds the level.
        size_t outFrames = out.size() / static_cast<size_t>(channels);
        for (size_t f = outFrames / 4; f < outFrames * 3 / 4; ++f) {
          ASSERT_NEAR(out[f * static_cast<size_t>(channels)], 6000, 60) << rate << " Hz at " << f;
          if (channels == 2) {
            ASSERT_NEAR(out[f * 2 + 1], -6000, 60) << rate << " Hz at " << f;
          }
        }
      }
    }
  }
}

TEST(AudioDevice, ConversionAtTheSameRateCopiesAndBadArgumentsFail) {
  std::vector<int16_t> in = {1, -2, 3, -4};
  std::vector<int16_t> out;
  ASSERT_TRUE(convertSampleRate(in.data(), 2, 2, kAudioRate, kAudioRate, out));
  EXPECT_EQ(out, in);
  // Zero frames succeed and give an empty result.
  EXPECT_TRUE(convertSampleRate(in.data(), 0, 1, 11025, kAudioRate, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(convertSampleRate(in.data(), 4, 1, 0, kAudioRate, out));
  EXPECT_FALSE(convertSampleRate(in.data(), 4, 1, 11025, -1, out));
  EXPECT_FALSE(convertSampleRate(in.data(), 4, 0, 11025, kAudioRate, out));
  EXPECT_FALSE(convertSampleRate(nullptr, 4, 1, 11025, kAudioRate, out));
  // The empty result was left by the zero-frame call; this shows only that the failing calls add
  // nothing to it.
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace kestrum::platform
