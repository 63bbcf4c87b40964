// Folder listings on opendir/readdir. The entry type comes from readdir when the file system
// reports it; links and file systems that report no type are asked with stat.
// Needs: POSIX directories.
#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace kestrum::platform {

namespace {

bool entryIsFolder(DIR* dir, const dirent* entry) {
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
  struct stat info {};
  if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0) return false;
  return S_ISDIR(info.st_mode);
}

}  // namespace

bool listFolder(const char* folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  DIR* dir = ::opendir(folder == nullptr || folder[0] == 0 ? "." : folder);
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    entries.push_back(FolderEntry{entry->d_name, entryIsFolder(dir, entry)});
  }
  ::closedir(dir);
  return true;
}

}  // namespace kestrum::platform
