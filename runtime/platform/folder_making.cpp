// Making folders and testing names with mkdir and lstat.
// Needs: POSIX files and directories.
#include "platform/folder_making.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/folders.h"

namespace kestrum::platform {

namespace {

bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool createFolders(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (isFolder(path)) return true;
  size_t cut = path.find_last_of('/');
  if (cut != std::string::npos && cut > 0) {
    std::string parent = path.substr(0, cut);
    if (!createFolders(parent)) return false;
  }
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // Another process may have made it meanwhile; anything else there is a failure.
  if (errno == EEXIST && isFolder(path)) return true;
  if (errno == EEXIST) errno = ENOTDIR;
  return false;
}

bool nameTaken(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string absolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string folder = currentFolder();
  if (folder.empty()) return path;
  if (folder.back() != '/') folder += '/';
  return folder + path;
}

}  // namespace kestrum::platform
