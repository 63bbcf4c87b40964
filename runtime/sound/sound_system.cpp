// The sound slots over the mixer and the output device, under the lock discipline stated in the
// header: every change to a slot or a voice happens inside a SoundLock.
// Needs: the mixer, the WAV reader, the platform's audio device, file reading and game names.
#include "sound/sound_system.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/file_access.h"
#include "platform/folders.h"
#include "sound/wav_reader.h"

namespace kestrum {

namespace {

class PlatformAudioOutput final : public AudioOutput {
 public:
  ~PlatformAudioOutput() override { close(); }
  bool open(platform::AudioFill fill, void* context) override {
    if (device_ == nullptr) device_ = platform::openAudioDevice(fill, context);
    return device_ != nullptr;
  }
  void lock() override { platform::lockAudioDevice(device_); }
  void unlock() override { platform::unlockAudioDevice(device_); }
  void close() override {
    platform::closeAudioDevice(device_);
    device_ = nullptr;
  }

 private:
  platform::AudioDevice* device_ = nullptr;
};

// The stored sound at the mix rate, or null when it cannot be had: the conversion would pass
// the largest sound, or the resampler refuses.
std::unique_ptr<SampleBlock> blockAtMixRate(WavSound& sound) {
  auto block = std::make_unique<SampleBlock>();
  block->channels = sound.channels;
  if (sound.sampleRate == platform::kAudioRate) {
    block->samples = std::move(sound.samples);
    return block;
  }
  uint64_t frames = wavFrameCount(sound);
  uint64_t converted =
      (frames * platform::kAudioRate + static_cast<uint64_t>(sound.sampleRate) - 1) /
      static_cast<uint64_t>(sound.sampleRate);
  if (converted * static_cast<uint64_t>(sound.channels) * sizeof(int16_t) > kMaxSoundBytes) {
    return nullptr;
  }
  if (!platform::convertSampleRate(sound.samples.data(), frames, sound.channels, sound.sampleRate,
                                   platform::kAudioRate, block->samples)) {
    return nullptr;
  }
  return block;
}

}  // namespace

SoundSystem::SoundSystem() : SoundSystem(std::make_unique<PlatformAudioOutput>()) {}

SoundSystem::SoundSystem(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}

SoundSystem::~SoundSystem() { stopSound(); }

int SoundSystem::startSound(platform::Window* /*window*/) {
  if (!deviceOpen_ && output_ != nullptr) deviceOpen_ = output_->open(fillFromMixer, this);
  return deviceOpen_ ? 1 : 0;
}

void SoundSystem::stopSound() {
  if (!deviceOpen_) return;
  output_->close();
  deviceOpen_ = false;
}

void SoundSystem::lock() {
  if (deviceOpen_) output_->lock();
}

void SoundSystem::unlock() {
  if (deviceOpen_) output_->unlock();
}

void SoundSystem::fillFromMixer(void* context, int16_t* frames, int frameCount) {
  static_cast<SoundSystem*>(context)->mixer.mix(frames, frameCount);
}

SoundSlot::~SoundSlot() { releaseSlot(*this); }

int loadSound(SoundSlot& slot, SoundSystem& system, const char* path, int channels) {
  releaseSlot(slot);
  channels = std::clamp(channels, 1, kMaxSoundChannels);
  bool canLoad = system.hasDevice() && path != nullptr;
  {
    SoundLock lock(system);
    slot.currentChannel = 0;
    slot.system = &system;
    slot.fileName = canLoad ? path : "";
  }
  if (!canLoad) return 0;
  // The file is read and converted without holding up the callback.
  bool loaded = loadWav(slot);
  SoundLock lock(system);
  if (!loaded) {
    slot.fileName.clear();
    return 0;
  }
  slot.channelCount = channels;
  return 1;
}

bool loadWav(SoundSlot& slot) {
  if (slot.system == nullptr) return false;
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(platform::resolveFileName(slot.fileName.c_str()).c_str(), bytes)) {
    return false;
  }
  WavSound sound;
  if (readWavBytes(bytes.data(), bytes.size(), sound) != WavFault::kNone) return false;
  std::vector<uint8_t>().swap(bytes);
  std::unique_ptr<SampleBlock> block = blockAtMixRate(sound);
  if (block == nullptr) return false;
  {
    SoundLock lock(*slot.system);
    // No voice may go on playing the old samples at its old position.
    for (Voice& voice : slot.channels) slot.system->mixer.stop(voice);
    std::swap(slot.sample, block);
    for (Voice& voice : slot.channels) voice.block = slot.sample.get();
  }
  return true;  // a block replaced here (none after a release) is freed outside the lock
}

int pickChannel(SoundSlot& slot) {
  if (slot.channelCount <= 0 || slot.system == nullptr) return -1;
  if (slot.currentChannel < 0 || slot.currentChannel >= slot.channelCount) return -1;
  Voice* voice = &slot.channels[slot.currentChannel];
  if (voice->playing) {
    if (slot.channelCount == 1) return -1;
    slot.currentChannel = (slot.currentChannel + 1) % slot.channelCount;
    voice = &slot.channels[slot.currentChannel];
    // The oldest playback of the slot is cut off.
    if (voice->playing) slot.system->mixer.stop(*voice);
  }
  return slot.currentChannel;
}

int playSound(SoundSlot& slot, int32_t pan, int32_t volumePercent, bool looping) {
  SoundSystem* system = slot.system;
  if (system == nullptr || !system->hasDevice() || slot.channelCount <= 0) return -1;
  SoundLock lock(*system);
  int channel = pickChannel(slot);
  if (channel < 0) return -1;
  Voice& voice = slot.channels[channel];
  voice.block = slot.sample.get();
  voice.gains = gainsForLevel(std::clamp(volumePercent, 0, 100) * 100 - 10000, pan);
  voice.looping = looping;
  system->mixer.play(voice);
  return voice.playing ? channel : -1;
}

bool isChannelPlaying(SoundSlot& slot, int channel) {
  if (slot.system == nullptr || channel < 0 || channel >= slot.channelCount) return false;
  SoundLock lock(*slot.system);
  return slot.channels[channel].playing;
}

void stopSlot(SoundSlot& slot) {
  if (slot.system == nullptr) return;
  SoundLock lock(*slot.system);
  for (int channel = 0; channel < slot.channelCount; ++channel) {
    slot.system->mixer.stop(slot.channels[channel]);
  }
}

void releaseSlot(SoundSlot& slot) {
  if (slot.system == nullptr) return;
  std::unique_ptr<SampleBlock> released;
  {
    SoundLock lock(*slot.system);
    for (Voice& voice : slot.channels) {
      slot.system->mixer.stop(voice);
      voice.block = nullptr;
    }
    released = std::move(slot.sample);
    slot.channelCount = 0;
    slot.currentChannel = 0;
  }
}

}  // namespace kestrum
