// Folders and file names on POSIX. The case-insensitive retry walks the path one component at a
// time, since games are written on systems where "Data\Map.TXT" and "data/map.txt" are one file.
// This is the one place that rule lives: every opener of a game's file name goes through it.
// Needs: POSIX files and directories.
#include "platform/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/ascii_case.h"
#include "platform/folder_making.h"

namespace kestrum::platform {

std::string executablePath() {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

bool setCurrentFolder(const char* folder) { return ::chdir(folder) == 0; }

std::string currentFolder() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return std::string(buffer.data());
}

namespace {

// The entry of folder whose name equals part without regard to ASCII case, or empty.
std::string findEntryIgnoringCase(const std::string& folder, const std::string& part) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    size_t length = std::strlen(entry->d_name);
    if (length == part.size() && sameIgnoringCase(entry->d_name, part.data(), length)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string resolveFileName(const char* name) {
  if (name == nullptr) return {};
  std::string written = name;
  for (char& c : written) {
    if (c == '\\') c = '/';
  }
  if (written.empty() || nameTaken(written)) return written;

  // Rebuild the path component by component; "." and ".." and empty parts pass unchanged.
  // Every folder that exists is found in whatever case the game wrote it; from the first
  // component that exists in no case on, the rest is kept as written, so that a new file (or
  // a path that fails in its own way) names the folder that really is there.
  std::string path;
  size_t start = 0;
  if (written[0] == '/') {
    path = "/";
    start = 1;
  }
  while (start <= written.size()) {
    size_t slash = written.find('/', start);
    if (slash == std::string::npos) slash = written.size();
    std::string part = written.substr(start, slash - start);
    std::string folder = path;
    if (!part.empty() && part != "." && part != ".." && !nameTaken(path + part)) {
      std::string match = findEntryIgnoringCase(folder, part);
      if (match.empty()) return path + written.substr(start);
      part = match;
    }
    path += part;
    if (slash < written.size()) path += '/';
    start = slash + 1;
  }
  return path;
}

}  // namespace kestrum::platform
