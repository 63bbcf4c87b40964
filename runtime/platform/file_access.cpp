// Plain file access over POSIX descriptors. Every descriptor is opened close-on-exec so that
// programs the game starts do not inherit its files.
// Needs: POSIX files.
#include "platform/file_access.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum::platform {

FileHandle openForReading(const char* path) {
  if (path == nullptr || path[0] == '\0') return kNoFile;
  int fd;
  // Retried on EINTR so that a signal arriving during open is not reported as a missing file.
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  struct stat info {};
  // open succeeds on a folder with O_RDONLY, so fstat is asked and a folder is closed and refused.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // Callers report errno: a folder says so rather than a stale value.
    int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    // Set after close, since close may itself change errno.
    errno = error;
    return kNoFile;
  }
  return fd;
}

FileHandle openForWriting(const char* path) {
  if (path == nullptr || path[0] == '\0') return kNoFile;
  int fd;
  do {
    fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

FileHandle createNewFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return kNoFile;
  int fd;
  do {
    // O_EXCL together with O_NOFOLLOW makes the open fail when anything, a dangling link included,
    // already has the name.
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

int64_t readFile(FileHandle file, void* buffer, size_t count) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A zero read is the end of the file: the count so far is returned, smaller than asked.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool writeFile(FileHandle file, const void* bytes, size_t count) {
  const auto* in = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(file, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes no bytes would loop forever, so it counts as a failure.
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool seekFile(FileHandle file, int64_t offset, SeekFrom from) {
  // Any value other than start or current is taken as the end.
  int whence = from == SeekFrom::start ? SEEK_SET : from == SeekFrom::current ? SEEK_CUR : SEEK_END;
  return ::lseek(file, static_cast<off_t>(offset), whence) >= 0;
}

int64_t fileSize(FileHandle file) {
  struct stat info {};
  if (::fstat(file, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void closeFile(FileHandle file) {
  if (file != kNoFile) ::close(file);
}

bool unlinkFile(const char* path) { return path != nullptr && ::unlink(path) == 0; }

bool fileExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  struct stat info {};
  // stat follows links, so a link to a file counts as existing and a dangling link does not.
  return ::stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, uint64_t limit) {
  bytes.clear();
  FileHandle file = openForReading(path);
  if (file == kNoFile) return false;
  int64_t size = fileSize(file);
  // A negative size means fstat failed; a file over limit is refused before anything is allocated.
  bool ok = size >= 0 && static_cast<uint64_t>(size) <= limit;
  if (ok) {
    // The size is a hint only: a file that grows or shrinks meanwhile is read to its real end.
    bytes.resize(static_cast<size_t>(size));
    int64_t n = readFile(file, bytes.data(), bytes.size());
    ok = n >= 0;
    // Trims to the bytes actually read: a size of 100 with 60 bytes read leaves 60.
    if (ok) bytes.resize(static_cast<size_t>(n));
  }
  closeFile(file);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace kestrum::platform
