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

// A game program's file name as a path of this system. Backslashes become slashes. When the
// name does not exist as written, each component is matched once more without regard to case
// against the folder it lives in (the first match in listing order wins); when some component
// has no match either, the name is returned as written (with slashes), so that creating a new
// file still works.
std::string resolveFileName(const char* name);

}  // namespace kestrum::platform
