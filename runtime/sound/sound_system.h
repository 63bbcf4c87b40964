// SoundSystem and the sound slots: 256 slots, each holding one sound in up to 4 channels (voices
// over one shared block of samples), so that a sound can overlap itself. A play request picks a
// channel (pickChannel) and answers with its index; the game's handle is slot * 256 + channel.
// Without an output device the game runs silently: loads answer 0 and plays -1.
//
// Lock discipline. The device's callback mixes the voices on the device's own thread while it
// holds the device lock. So the game thread changes a slot, its voices or the mixer's list of
// playing voices only while it holds that lock (SoundLock), and reads whether a voice plays under
// it too, since the callback ends voices. Files are read and converted before the lock is taken
// and old samples are freed after it is let go, so the callback never waits on the disk or the
// allocator. Slots are destroyed at the stop while the device may still run: a slot's destructor
// releases it under the lock. Slots must go before their SoundSystem.
// Needs: the mixer, the WAV reader, the platform's audio device and file reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_device.h"
#include "sound/mixer.h"

namespace kestrum {

namespace platform {
struct Window;
}

inline constexpr int kSoundSlotCount = 256;
inline constexpr int kMaxSoundChannels = 4;

// What the sound system needs of an output device: the platform's device in the runtime, one
// cranked by hand in tests.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts calling fill for each buffer; false when there is no device.
  virtual bool open(platform::AudioFill fill, void* context) = 0;
  // Keeps fill from running until unlock.
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // Stops calling fill, waiting for a running call to return.
  virtual void close() = 0;
};

class SoundSystem {
 public:
  SoundSystem();  // on the platform's audio device
  explicit SoundSystem(std::unique_ptr<AudioOutput> output);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // Opens the output device (the window plays no part on this platform): 1 when it opened, else
  // 0 and the game runs silently.
  int startSound(platform::Window* window);
  // Closes the device; every later play answers -1.
  void stopSound();
  bool hasDevice() const { return deviceOpen_; }

  void lock();
  void unlock();

  Mixer mixer;

 private:
  static void fillFromMixer(void* context, int16_t* frames, int frameCount);

  std::unique_ptr<AudioOutput> output_;
  bool deviceOpen_ = false;
};

// Holds a sound system's device lock for a scope.
class SoundLock {
 public:
  explicit SoundLock(SoundSystem& system) : system_(system) { system_.lock(); }
  ~SoundLock() { system_.unlock(); }
  SoundLock(const SoundLock&) = delete;
  SoundLock& operator=(const SoundLock&) = delete;

 private:
  SoundSystem& system_;
};

struct SoundSlot {
  int32_t channelCount = 0;    // 0: empty; at most kMaxSoundChannels
  int32_t currentChannel = 0;  // the channel played last
  std::string fileName;        // the file being loaded
  SoundSystem* system = nullptr;
  // The sound's samples, shared by every channel, and the channels that play them.
  std::unique_ptr<SampleBlock> sample;
  Voice channels[kMaxSoundChannels];

  SoundSlot() = default;
  ~SoundSlot();
  SoundSlot(const SoundSlot&) = delete;
  SoundSlot& operator=(const SoundSlot&) = delete;
};

// Fills the slot from a WAV file (a game file name) with channels voices (below 1 is 1, above 4
// is 4); its old sound is released first. 1 on success; 0 with the slot empty when there is no
// device or the file cannot be read as a sound.
int loadSound(SoundSlot& slot, SoundSystem& system, const char* path, int channels);
// Reads the slot's file into its samples, converted to the mix rate. False when it cannot.
bool loadWav(SoundSlot& slot);
// The channel to play next, or -1: the current one when it is free; else the next one (wrapping),
// cutting off and rewinding its playback if it still plays; -1 when a one-channel slot is busy.
// The caller holds the lock.
int pickChannel(SoundSlot& slot);
// Plays the slot on the channel pickChannel gives, at volumePercent (0 .. 100, that is -10000 ..
// 0 hundredths of a decibel) and pan (-10000 left .. 10000 right). The channel, or -1.
int playSound(SoundSlot& slot, int32_t pan, int32_t volumePercent, bool looping);
// True while the channel plays; false for channels outside 0 .. count - 1.
bool isChannelPlaying(SoundSlot& slot, int channel);
// Stops and rewinds every channel.
void stopSlot(SoundSlot& slot);
// Stops every channel and frees the samples; count and current channel become 0.
void releaseSlot(SoundSlot& slot);

}  // namespace kestrum
