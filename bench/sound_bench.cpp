// Sound: what mixing costs, beside SDL_mixer in the same run, and how long a play takes to be
// heard.
// - Kestrum/Mixer: the mixer called directly, one 512-frame buffer an iteration.
// - Kestrum/Device and SdlMixer/Device: each mixer feeding SDL's disk driver with no pacing
//   (SDL_DISKAUDIODELAY=0, output to /dev/null), so the device thread mixes flat out; an
//   iteration is a quarter second of audio, timed on the wall clock. Both pay the same device
//   overhead, so the two compare like for like. SDL_mixer runs its cheapest path: volume per
//   channel, no panning effect.
// Counters: core_share is the part of one core the mixing takes in real time (time per second
// of audio); voice_cost is that per voice.
// - PlayToFirstSample: from playSound to the callback's first non-zero sample, on SDL's silent
//   driver paced like a sound card; plays land at random points of the buffer period.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "sound/mixer.h"
#include "sound/sound_system.h"

namespace kestrum {
namespace {

constexpr int kRate = platform::kAudioRate;
constexpr int kBufferFrames = platform::kAudioBufferFrames;
constexpr int kDistinctSounds = 8;
constexpr int kDeviceFramesPerIteration = kRate / 4;

// One second of noise at a moderate level per sound; channels 1 or 2.
std::vector<std::unique_ptr<SampleBlock>> makeBlocks(int channels) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> sample(-8000, 8000);
  std::vector<std::unique_ptr<SampleBlock>> blocks;
  for (int s = 0; s < kDistinctSounds; ++s) {
    auto block = std::make_unique<SampleBlock>();
    block->channels = channels;
    block->samples.resize(static_cast<size_t>(kRate) * static_cast<size_t>(channels));
    for (int16_t& value : block->samples) value = static_cast<int16_t>(sample(random));
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// Voices looping over the blocks, each at its own volume and pan, started at spread positions.
std::vector<Voice> startVoices(Mixer& mixer,
                               const std::vector<std::unique_ptr<SampleBlock>>& blocks, int count) {
  std::vector<Voice> voices(static_cast<size_t>(count));
  for (int v = 0; v < count; ++v) {
    Voice& voice = voices[static_cast<size_t>(v)];
    voice.block = blocks[static_cast<size_t>(v % kDistinctSounds)].get();
    voice.position = (v * 977) % kRate;
    voice.gains = gainsForLevel(-(v % 20) * 100, (v % 41 - 20) * 500);
    voice.looping = true;
    mixer.play(voice);
  }
  return voices;
}

void setMixCounters(benchmark::State& state, int voices, double audioSecondsPerIteration) {
  using benchmark::Counter;
  state.counters["core_share"] =
      Counter(audioSecondsPerIteration, Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["voice_cost"] = Counter(audioSecondsPerIteration * voices,
                                         Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void kestrumMixer(benchmark::State& state, int channels) {
  const int count = static_cast<int>(state.range(0));
  auto blocks = makeBlocks(channels);
  Mixer mixer;
  std::vector<Voice> voices = startVoices(mixer, blocks, count);
  std::vector<int16_t> out(kBufferFrames * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), kBufferFrames);
    benchmark::DoNotOptimize(out.data());
  }
  setMixCounters(state, count, static_cast<double>(kBufferFrames) / kRate);
}

void BM_KestrumMixerMono(benchmark::State& state) { kestrumMixer(state, 1); }
void BM_KestrumMixerStereo(benchmark::State& state) { kestrumMixer(state, 2); }
BENCHMARK(BM_KestrumMixerMono)->Arg(1)->Arg(16)->Arg(128)->Arg(512);
BENCHMARK(BM_KestrumMixerStereo)->Arg(1)->Arg(16)->Arg(128)->Arg(512);

// --- Both mixers on SDL's unpaced disk driver ------------------------------------------------

std::atomic<int64_t> framesMixed{0};

void useUnpacedDiskDriver() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
}

void waitForAudio(benchmark::State& state, int voices) {
  // Let the device settle before the clock starts.
  int64_t settled = framesMixed.load() + kRate / 10;
  while (framesMixed.load() < settled) std::this_thread::sleep_for(std::chrono::microseconds(200));
  for (auto _ : state) {
    int64_t target = framesMixed.load() + kDeviceFramesPerIteration;
    while (framesMixed.load() < target) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  setMixCounters(state, voices, static_cast<double>(kDeviceFramesPerIteration) / kRate);
}

void fillAndCount(void* context, int16_t* frames, int frameCount) {
  static_cast<Mixer*>(context)->mix(frames, frameCount);
  framesMixed += frameCount;
}

void BM_KestrumDevice(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  useUnpacedDiskDriver();
  auto blocks = makeBlocks(2);
  Mixer mixer;
  std::vector<Voice> voices = startVoices(mixer, blocks, count);
  platform::AudioDevice* device = platform::openAudioDevice(fillAndCount, &mixer);
  if (device == nullptr) {
    state.SkipWithError("no disk audio device");
    return;
  }
  waitForAudio(state, count);
  platform::closeAudioDevice(device);
}
BENCHMARK(BM_KestrumDevice)
    ->Arg(16)
    ->Arg(128)
    ->Arg(512)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void countSdlMixer(void* /*context*/, Uint8* /*stream*/, int length) { framesMixed += length / 4; }

void BM_SdlMixerDevice(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  useUnpacedDiskDriver();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
      Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0) {
    state.SkipWithError("SDL_mixer found no disk audio device");
    return;
  }
  auto blocks = makeBlocks(2);
  std::vector<Mix_Chunk*> chunks;
  for (const auto& block : blocks) {
    chunks.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(block->samples.data()),
                                       static_cast<Uint32>(block->samples.size() * 2)));
  }
  Mix_AllocateChannels(count);
  for (int v = 0; v < count; ++v) {
    Mix_Volume(v, 64 + v % 64);
    Mix_PlayChannel(v, chunks[static_cast<size_t>(v % kDistinctSounds)], -1);
  }
  Mix_SetPostMix(countSdlMixer, nullptr);
  waitForAudio(state, count);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(BM_SdlMixerDevice)
    ->Arg(16)
    ->Arg(128)
    ->Arg(512)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// --- Play to first sample --------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// The platform's device with the callback watched for the first non-zero sample after a play.
class WatchedOutput final : public AudioOutput {
 public:
  std::atomic<bool> heard{false};
  Clock::time_point heardAt;

  bool open(platform::AudioFill fill, void* context) override {
    fill_ = fill;
    context_ = context;
    device_ = platform::openAudioDevice(watch, this);
    return device_ != nullptr;
  }
  void lock() override { platform::lockAudioDevice(device_); }
  void unlock() override { platform::unlockAudioDevice(device_); }
  void close() override {
    platform::closeAudioDevice(device_);
    device_ = nullptr;
  }

 private:
  static void watch(void* context, int16_t* frames, int frameCount) {
    auto* self = static_cast<WatchedOutput*>(context);
    self->fill_(self->context_, frames, frameCount);
    if (self->heard.load()) return;
    if (std::any_of(frames, frames + frameCount * 2, [](int16_t s) { return s != 0; })) {
      self->heardAt = Clock::now();
      self->heard.store(true);
    }
  }

  platform::AudioFill fill_ = nullptr;
  void* context_ = nullptr;
  platform::AudioDevice* device_ = nullptr;
};

void BM_PlayToFirstSample(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto* output = new WatchedOutput;
  SoundSystem system{std::unique_ptr<AudioOutput>(output)};
  if (system.startSound(nullptr) != 1) {
    state.SkipWithError("no audio device");
    return;
  }
  SoundSlot slot;
  slot.system = &system;
  slot.sample = std::make_unique<SampleBlock>();
  slot.sample->samples.assign(kRate / 10, 4000);
  slot.channelCount = 1;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(0, 30000);
  double worst = 0.0;
  double total = 0.0;
  for (auto _ : state) {
    stopSlot(slot);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    output->heard.store(false);
    Clock::time_point start = Clock::now();
    playSound(slot, 0, 100, false);
    while (!output->heard.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    double seconds = std::chrono::duration<double>(output->heardAt - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    total += seconds;
  }
  state.counters["worst_ms"] = worst * 1000.0;
  state.counters["mean_ms"] = total * 1000.0 / static_cast<double>(state.iterations());
  state.counters["period_ms"] = 1000.0 * kBufferFrames / kRate;
  releaseSlot(slot);
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrum
