// The one way out of the process (programStop and endProgram are in frame_commands.h), and
// the way out of a start-up that failed.
// Needs: EngineState, the platform's temporary folder and error log.
#pragma once

#include "frame/frame_commands.h"

namespace kestrum {

// Start-up could not give the game a window or a GL context: tells the player why, releases
// what exists and ends with exit status 1, since the game never ran.
[[noreturn]] void stopAfterFailedStartup(const char* reason);

}  // namespace kestrum
