// Listing the entries of a folder, each with whether it is a folder itself.
// Needs: POSIX directories.
#pragma once

#include <string>
#include <vector>

namespace kestrum::platform {

struct FolderEntry {
  std::string name;
  bool isFolder;
};

// Every entry of folder ("." and ".." included) in the order the system returns them. An entry
// that is a symbolic link counts as a folder when it leads to one. False when the folder cannot
// be read; entries is then empty.
bool listFolder(const char* folder, std::vector<FolderEntry>& entries);

}  // namespace kestrum::platform
