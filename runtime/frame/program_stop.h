// The one way out of the process.
// Needs: EngineState, the platform's temporary folder and error log.
#pragma once

#include "engine/error_state.h"

namespace kestrum {

// Ends the process after the orderly clean-up. Never returns.
[[noreturn]] void programStop();

// The game's end command: a plain end (code 0), then the stop.
[[noreturn]] void endProgram();

// Start-up could not give the game a window or a GL context: tells the player why, releases
// what exists and ends with exit status 1, since the game never ran.
[[noreturn]] void stopAfterFailedStartup(const char* reason);

}  // namespace kestrum
