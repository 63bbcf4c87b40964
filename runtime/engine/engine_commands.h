// The game's view of the error state: recording a runtime error without stopping, and the
// statement position a game compiled for debugging reports. The error codes and the call that
// records and stops are in core/runtime_error.h.
#pragma once

namespace kestrum {

// Records code and the current line as the error state; returns code. Does not stop.
double raiseError(double code);

// A game compiled for debugging reports each statement's module and line.
void reportLine(double module, double line);

}  // namespace kestrum
