// The one way out of the process, and the error state it reports.
// Needs: EngineState, the platform's temporary folder and error log.
#pragma once

namespace kestrum {

// Records code and the current line as the error state; returns code. Does not stop.
double raiseError(double code);

// Ends the process after the orderly clean-up. Never returns.
[[noreturn]] void programStop();

// The game's end command: a plain end (code 0), then the stop.
[[noreturn]] void endProgram();

// A game compiled for debugging reports each statement's module and line.
void reportLine(double module, double line);

// Start-up could not give the game a window or a GL context: tells the player why, releases
// what exists and ends with exit status 1, since the game never ran.
[[noreturn]] void stopAfterFailedStartup(const char* reason);

}  // namespace kestrum
