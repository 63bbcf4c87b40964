// Starting other programs: spawned straight from a list of words (never through a shell, so a
// game's text is never interpreted as shell syntax), waited for, or run with their standard
// output read back (for the file dialog's helper).
// Needs: POSIX posix_spawnp, waitpid and pipes.
#pragma once

#include <string>
#include <vector>

namespace kestrum::platform {

// Starts words[0] (looked up on the PATH) with the rest as its arguments, in the current
// environment and folder. False when it cannot be started.
bool spawnProgram(const std::vector<std::string>& words, int* processId);
// Waits for the process to end; its exit status, or 128 + the signal that ended it.
int waitForExit(int processId);
// Collects programs started without a wait that have ended, so none stays a zombie.
void collectEndedPrograms();
// Runs the program, reads what it writes to standard output and waits for it. False when it
// cannot be started; otherwise *status is its exit status as above.
bool runForOutput(const std::vector<std::string>& words, std::string* output, int* status);

}  // namespace kestrum::platform
