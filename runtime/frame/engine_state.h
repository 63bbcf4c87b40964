// EngineState: the runtime's one global record. Every subsystem keeps its long-lived objects
// here and reads the window, screen size and clocks from here. Its fields are plain globals
// with the zero-filled initial values, except where a field says otherwise.
// Needs: BasicString (core).
#pragma once

#include "core/basic_string.h"

namespace kestrum {

struct EngineState {
  BasicString windowTitle;
  BasicString commandLine;
  int screenWidth = 0;
  int screenHeight = 0;
  int fullScreen = 0;
  int framesPerSecond = 0;
  int debugMode = 0;
  int directMouse = 0;
  unsigned char paused = 0;
  unsigned char escapeEnds = 1;
  double errorCode = 0.0;
  double errorLine = 0.0;
  double currentModule = 0.0;
  double currentLine = 0.0;
};

extern EngineState engine;

}  // namespace kestrum
