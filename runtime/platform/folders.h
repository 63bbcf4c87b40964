// Folders and file names: the executable's folder, the current folder, deleting a file, and the
// reading of a game program's file name (backslashes separate folders; a name that does not
// exist as written is looked up once more without regard to case).
// Needs: POSIX files and directories.
#pragma once

#include <string>

namespace kestrum::platform {

// The full path of the running executable, or empty when it cannot be read.
std::string executablePath();

// Makes folder the current directory; false on failure.
bool setCurrentFolder(const char* folder);

// The current directory, or empty when it cannot be read.
std::string currentFolder();

// A game program's file name as a path of this system; every opener of a name that comes from
// a game (reading, creating, replacing, deleting, running) uses it. Backslashes become slashes.
// When the name does not exist as written, each component is matched once more without regard
// to case against the folder it lives in (the first match in listing order wins). From the
// first component that has no match on, the rest is kept as written: a new file named
// "DATA\new.bin" is created as "data/new.bin" when the folder "data" exists.
std::string resolveFileName(const char* name);

}  // namespace kestrum::platform
