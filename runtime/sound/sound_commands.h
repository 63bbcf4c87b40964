// The BASIC sound commands over the sound slots of EngineState. The commands reach slots 0 to
// 127 (higher numbers are taken as 127); a play answers a handle, slot * 256 + channel, that
// asks whether that playback still runs. Before start-up, or without an output device, loads
// answer 0, plays -1 and nothing is heard.
// Needs: EngineState, the sound slots, the media resolver.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// Loads a WAV file (a media name) into a slot with 1 to 4 channels, so that the sound can
// overlap itself that many times. 1 on success, 0 with the slot empty.
double loadSoundFile(const BasicString& path, double slot, double channels);
// Plays a slot once, pan -1 (left) .. 1 (right), volume 0 .. 1 (a steep curve: 0.5 is -50 dB).
// The handle, or -1 when nothing plays (an empty slot, a busy one-channel slot, no device).
double playSoundEffect(double slot, double pan, double volume);
// 1 while the playback of a handle runs, else 0 (0 for a negative handle).
double isSoundPlaying(double handle);
// Stops every sound of slots 0 to 127.
void stopAllSounds();

}  // namespace kestrum
