// The error state: the code of the last runtime error and the line it happened on, and the
// statement position a game compiled for debugging reports. Recording an error does not stop
// the program; failWithError (core/runtime_error.h) records and stops.
// Needs: EngineState.
#pragma once

#include "core/runtime_error.h"

namespace kestrum {

// Records code and the current line as the error state; returns code. Does not stop.
double raiseError(double code);

// A game compiled for debugging reports each statement's module and line.
void reportLine(double module, double line);

}  // namespace kestrum
