// The audio output door: one device at the runtime's fixed format (22050 frames a second,
// 16-bit signed samples, stereo, 512-frame buffers), fed by a callback on the device's own
// thread, and a sample-rate conversion over SDL's audio stream. No slots, voices or gains live
// here; the sound folder owns those.
// Surprising: the device is opened with no changes allowed, so the callback always sees exactly
// this format and SDL converts to whatever the hardware takes. SDL's audio subsystem is started
// with the device and stopped with it, so a device can be opened without a window.
// Needs: SDL2 audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrum::platform {

inline constexpr int kAudioRate = 22050;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioBufferFrames = 512;

// Fills frameCount interleaved stereo frames at frames. Runs on the device's thread, with the
// device lock held; it must not block or allocate.
using AudioFill = void (*)(void* context, int16_t* frames, int frameCount);

struct AudioDevice;

// Opens the default output device and starts it calling fill. Null when there is no device
// (none configured, none present, or it refuses the format); audioFailureReason() says why.
AudioDevice* openAudioDevice(AudioFill fill, void* context);

// While the lock is held the callback does not run; it waits for unlock. Both ignore null.
void lockAudioDevice(AudioDevice* device);
void unlockAudioDevice(AudioDevice* device);

// Stops the device, waiting for a running callback to return, and frees it. Null is ignored.
void closeAudioDevice(AudioDevice* device);

// The system's own words for the last failure to open a device.
std::string audioFailureReason();

// Converts frameCount interleaved frames of channels 16-bit samples from one rate to another
// through SDL's resampler. The result has exactly ceil(frameCount * toRate / fromRate) frames,
// so that a sound keeps its length, and lines up with the input from its first frame. False
// (out empty) when SDL refuses the rates or the sizes do not fit its interface.
bool convertSampleRate(const int16_t* samples, size_t frameCount, int channels, int fromRate,
                       int toRate, std::vector<int16_t>& out);

}  // namespace kestrum::platform
