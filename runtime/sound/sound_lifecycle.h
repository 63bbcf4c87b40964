// The sound system's places in the runtime's life: start-up creates it with its 256 slots and
// later opens the output device; the program stop destroys the slots (last to first), then
// closes the device and destroys the sound system. Each step tests that what it touches exists,
// so a stop after a failed or partial start-up is safe.
// Needs: EngineState, SoundSystem.
#pragma once

namespace kestrum::sound {

// Start-up: the SoundSystem and its table of 256 empty slots into EngineState.
void create();
// Start-up: opens the output device; without one the game runs silently.
void start();
// Program stop: the slots from the last to the first, then the sound system with its device.
void stop();

}  // namespace kestrum::sound
