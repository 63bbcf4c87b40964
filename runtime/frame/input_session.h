// A run's recorded input, as the environment asks for it: KESTRUM_REPLAY names a recording to
// play the game from instead of the devices, KESTRUM_RECORD a file that receives every input
// event of the run. Both are opened during start-up, before the working folder becomes the
// program's, so that a relative name means what it meant where the game was started. A file
// that cannot be used is told in one line on standard error, and the game runs with the devices
// (or unrecorded).
// Needs: the platform's input door and environment.
#pragma once

#include <cstdint>

namespace kestrum {

// Start-up, where the random generator is seeded: reads KESTRUM_REPLAY, chooses the run's seed
// (KESTRUM_SEED when it is set, else the replayed run's, else clockSeed) and starts
// KESTRUM_RECORD with that seed in its header. Returns the seed.
uint32_t startRecordedInput(int screenWidth, int screenHeight, uint32_t clockSeed);

// Program stop: the recording gets its end line and is closed.
void stopRecordedInput();

}  // namespace kestrum
