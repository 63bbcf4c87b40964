// Crash-safe replacement of a file's content: temporary file, fsync, rename, fsync of the
// folder (so the rename itself survives a power loss). The new file keeps the old one's
// permission bits; a new file gets the ones the process would give any file it creates.
// Needs: POSIX files.
#include "platform/file_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace kestrum::platform {

namespace {

std::atomic<unsigned> temporaryCounter{0};

// The file a link leads to, or path itself when it is no link or leads nowhere yet.
std::string followLinks(const char* path) {
  struct stat info {};
  if (::lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path, resolved) != nullptr) return resolved;
  return path;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string temporaryNameFor(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(::getpid()) + "-" +
         std::to_string(temporaryCounter.fetch_add(1)) + ".tmp";
}

bool writeAll(int fd, const void* bytes, size_t size) {
  const char* in = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = ::write(fd, in, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    in += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool replaceFileContents(const char* path, const void* bytes, size_t size) {
  if (path == nullptr || path[0] == 0) return false;
  std::string target = followLinks(path);
  struct stat old {};
  bool hadFile = ::stat(target.c_str(), &old) == 0;
  if (hadFile && S_ISDIR(old.st_mode)) return false;

  std::string temporary = temporaryNameFor(target);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes, size);
  if (ok && hadFile) ::fchmod(fd, old.st_mode & 07777);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolder(folderOf(target));
  return true;
}

}  // namespace kestrum::platform
