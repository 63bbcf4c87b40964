// Folders and names for the runtime's own output files (captured frames, screenshots): making a
// folder with the folders above it, telling whether a name is taken, and a path made absolute
// against the current folder.
// Needs: POSIX files and directories.
#pragma once

#include <string>

namespace kestrum::platform {

// Makes path a folder, with every missing folder above it. True when it is a folder afterwards
// (also when it was one before); false with errno set otherwise.
bool createFolders(const std::string& path);

// True when anything (a file, a folder, a link, even one that leads nowhere) has this name.
bool nameTaken(const std::string& path);

// path when it starts with "/", else the current folder, "/" and path.
std::string absolutePath(const std::string& path);

}  // namespace kestrum::platform
