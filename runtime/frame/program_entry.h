// The generic entry of a game program: its main calls programEntry with the arguments, its
// title and its main routine. Also the game's access to its command line.
// Needs: EngineState, engine start-up, program stop.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

using GameMain = void (*)();

// Writes the start-up defaults (1024 x 768, windowed, 60 frames per second, no debug run, the
// mouse left to the system pointer), starts the runtime, runs gameMain once and stops. Never
// returns: every end goes through programStop.
int programEntry(int argc, char** argv, const char* title, GameMain gameMain);

// The command line as a graphical program receives it: the arguments after the program name,
// joined by single blanks, an argument that holds a blank (or is empty) wrapped in double
// quotes.
BasicString commandLineFromArguments(int argc, char** argv);

// A copy of the command line.
BasicString getCommandLine();

}  // namespace kestrum
