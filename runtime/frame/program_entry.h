// The generic entry of a game program (programEntry and getCommandLine are in
// frame_commands.h): here, how the command line is built from the arguments.
// Needs: BasicString.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// The command line as a graphical program receives it: the arguments after the program name,
// joined by single blanks, an argument that holds a blank (or is empty) wrapped in double
// quotes.
BasicString commandLineFromArguments(int argc, char** argv);

}  // namespace kestrum
