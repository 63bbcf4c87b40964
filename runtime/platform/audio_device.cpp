// The audio output door on SDL2: the device, its lock, and rate conversion on SDL's audio
// stream. SDL's audio subsystem is started for each device and stopped with it; with nothing
// else of SDL left running, SDL itself is shut down too, as the window does.
// Needs: SDL2 audio.
#include "platform/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

namespace kestrum::platform {

struct AudioDevice {
  SDL_AudioDeviceID id = 0;
  AudioFill fill = nullptr;
  void* context = nullptr;
};

namespace {

std::string lastFailure;

void runCallback(void* userdata, Uint8* stream, int length) {
  auto* device = static_cast<AudioDevice*>(userdata);
  int frames = length / static_cast<int>(kAudioChannels * sizeof(int16_t));
  device->fill(device->context, reinterpret_cast<int16_t*>(stream), frames);
}

void stopAudioSubsystem() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// SDL's stream holds back the last stretch of its input (the resampler's look-ahead) and a
// flush does not give all of it out, so that much silence is sent after the sound and the
// output is cut to the sound's own length. The stretch is a few hundred frames on either side
// of the conversion; this covers it twice over at any ratio.
size_t paddingFrames(int fromRate, int toRate) {
  int64_t scaled = (int64_t{2048} * fromRate + toRate - 1) / toRate;
  return static_cast<size_t>(scaled) + 2048;
}

bool putSilence(SDL_AudioStream* stream, size_t frames, int channels) {
  constexpr size_t kChunkFrames = 4096;
  std::vector<int16_t> silence(kChunkFrames * static_cast<size_t>(channels), 0);
  while (frames > 0) {
    size_t now = std::min(frames, kChunkFrames);
    int bytes = static_cast<int>(now * static_cast<size_t>(channels) * sizeof(int16_t));
    if (SDL_AudioStreamPut(stream, silence.data(), bytes) != 0) return false;
    frames -= now;
  }
  return true;
}

bool takeOutput(SDL_AudioStream* stream, std::vector<int16_t>& out) {
  size_t taken = 0;
  size_t wanted = out.size() * sizeof(int16_t);
  auto* bytes = reinterpret_cast<Uint8*>(out.data());
  while (taken < wanted) {
    int ask = static_cast<int>(std::min<size_t>(wanted - taken, INT_MAX / 2));
    int got = SDL_AudioStreamGet(stream, bytes + taken, ask);
    if (got <= 0) return false;
    taken += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

AudioDevice* openAudioDevice(AudioFill fill, void* context) {
  if (fill == nullptr) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    lastFailure = SDL_GetError();
    return nullptr;
  }
  auto* device = new AudioDevice;
  device->fill = fill;
  device->context = context;
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kAudioChannels;
  wanted.samples = kAudioBufferFrames;
  wanted.callback = runCallback;
  wanted.userdata = device;
  SDL_AudioSpec obtained{};
  device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device->id == 0) {
    lastFailure = SDL_GetError();
    delete device;
    stopAudioSubsystem();
    return nullptr;
  }
  SDL_PauseAudioDevice(device->id, 0);
  return device;
}

void lockAudioDevice(AudioDevice* device) {
  if (device != nullptr) SDL_LockAudioDevice(device->id);
}

void unlockAudioDevice(AudioDevice* device) {
  if (device != nullptr) SDL_UnlockAudioDevice(device->id);
}

void closeAudioDevice(AudioDevice* device) {
  if (device == nullptr) return;
  SDL_CloseAudioDevice(device->id);
  delete device;
  stopAudioSubsystem();
}

std::string audioFailureReason() { return lastFailure; }

bool convertSampleRate(const int16_t* samples, size_t frameCount, int channels, int fromRate,
                       int toRate, std::vector<int16_t>& out) {
  out.clear();
  if (samples == nullptr && frameCount > 0) return false;
  if (channels < 1 || channels > 8 || fromRate <= 0 || toRate <= 0) return false;
  size_t width = static_cast<size_t>(channels);
  if (frameCount > static_cast<size_t>(INT_MAX) / (width * sizeof(int16_t))) return false;
  if (fromRate == toRate) {
    out.assign(samples, samples + frameCount * width);
    return true;
  }
  uint64_t outFrames = (static_cast<uint64_t>(frameCount) * static_cast<uint64_t>(toRate) +
                        static_cast<uint64_t>(fromRate) - 1) /
                       static_cast<uint64_t>(fromRate);
  if (outFrames > static_cast<uint64_t>(INT_MAX) / (width * sizeof(int16_t))) return false;
  if (outFrames == 0) return true;

  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), fromRate,
                                               AUDIO_S16SYS, static_cast<Uint8>(channels), toRate);
  if (stream == nullptr) return false;
  int inBytes = static_cast<int>(frameCount * width * sizeof(int16_t));
  bool converted = SDL_AudioStreamPut(stream, samples, inBytes) == 0 &&
                   putSilence(stream, paddingFrames(fromRate, toRate), channels) &&
                   SDL_AudioStreamFlush(stream) == 0;
  if (converted) {
    out.resize(static_cast<size_t>(outFrames) * width);
    converted = takeOutput(stream, out);
  }
  SDL_FreeAudioStream(stream);
  if (!converted) out.clear();
  return converted;
}

}  // namespace kestrum::platform
