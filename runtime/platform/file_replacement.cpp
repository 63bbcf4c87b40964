// Crash-safe replacement of a file's content: temporary file, fsync, rename, fsync of the
// folder (so the rename itself survives a power loss). The new file keeps the old one's
// permission bits; a new file gets the ones the process would give any file it creates.
// Surprising: the in-place fallback opens the old file without truncating it, keeps its content
// in memory and cuts the file to the new length only at the commit, so a replacement that fails
// at any point can put the old file back even there (unless the disk itself fails).
// Needs: POSIX files and directories, kill(pid, 0) to tell whether a writer still runs.
#include "platform/file_replacement.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace kestrum::platform {

namespace {

std::atomic<unsigned> temporaryCounter{0};

constexpr const char kTemporaryEnd[] = ".tmp";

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

std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>." : every temporary file of name starts so, then "<pid>-<n>.tmp".
std::string temporaryPrefixFor(const std::string& name) { return "." + name + "."; }

std::string temporaryNameFor(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return folder + temporaryPrefixFor(nameOf(path)) + std::to_string(::getpid()) + "-" +
         std::to_string(temporaryCounter.fetch_add(1)) + kTemporaryEnd;
}

// Reads the digits at text; false when there are none or more than maxDigits.
bool readDigits(const char*& text, size_t maxDigits, unsigned long long& value) {
  size_t count = 0;
  value = 0;
  while (*text >= '0' && *text <= '9') {
    if (++count > maxDigits) return false;
    value = value * 10 + static_cast<unsigned>(*text - '0');
    ++text;
  }
  return count > 0;
}

// True when entry is "<prefix><pid>-<n>.tmp"; pid is then the writer's process number.
bool isTemporaryOf(const char* entry, const std::string& prefix, pid_t& pid) {
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char* at = entry + prefix.size();
  unsigned long long number = 0;
  unsigned long long serial = 0;
  if (!readDigits(at, 10, number) || number == 0 || number > INT_MAX) return false;
  if (*at++ != '-' || !readDigits(at, 20, serial)) return false;
  if (std::strcmp(at, kTemporaryEnd) != 0) return false;
  pid = static_cast<pid_t>(number);
  return true;
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// A writer killed between creating its temporary file and the rename leaves the file behind.
// Those whose process has ended are removed; a running one may still be writing its own.
void removeTemporariesOfEndedWriters(const std::string& path) {
  DIR* dir = ::opendir(folderOf(path).c_str());
  if (dir == nullptr) return;
  std::string prefix = temporaryPrefixFor(nameOf(path));
  pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    pid_t writer = 0;
    if (!isTemporaryOf(entry->d_name, prefix, writer)) continue;
    if (writer == self || processRuns(writer)) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

bool readAll(int fd, std::string& bytes, uint64_t limit) {
  bytes.clear();
  char block[65536];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (bytes.size() + static_cast<size_t>(n) > limit) return false;
    bytes.append(block, static_cast<size_t>(n));
  }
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

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::begin(const char* path) {
  discard();
  inPlace_ = hadFile_ = failed_ = false;
  written_ = 0;
  temporary_.clear();
  if (path == nullptr || path[0] == 0) return false;
  target_ = followLinks(path);
  struct stat old {};
  hadFile_ = ::stat(target_.c_str(), &old) == 0;
  if (hadFile_ && S_ISDIR(old.st_mode)) return false;
  oldMode_ = hadFile_ ? static_cast<unsigned>(old.st_mode & 07777) : 0;

  removeTemporariesOfEndedWriters(target_);
  temporary_ = temporaryNameFor(target_);
  file_ =
      openRetrying(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (file_ >= 0) return true;
  temporary_.clear();
  // The folder refuses new files: a save written in place can be cut short by a crash, one not
  // written at all is lost surely. Other failures (a full disk, say) would hit the in-place
  // write as well, so they end here.
  if (!hadFile_ || (errno != EACCES && errno != EPERM)) return false;
  file_ = openRetrying(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (file_ < 0) return false;
  if (!readAll(file_, oldContent_, kMostInPlaceBytes) || ::lseek(file_, 0, SEEK_SET) != 0) {
    ::close(file_);
    file_ = -1;
    oldContent_.clear();
    return false;
  }
  inPlace_ = true;
  return true;
}

bool FileReplacement::write(const void* bytes, size_t size) {
  if (file_ < 0 || failed_) return false;
  if (size == 0) return true;
  if (!writeAll(file_, bytes, size)) {
    // Some of it may have reached the file all the same.
    written_ += size;
    failed_ = true;
    return false;
  }
  written_ += size;
  return true;
}

bool FileReplacement::commit() {
  if (file_ < 0) return false;
  bool ok = !failed_;
  if (inPlace_) {
    ok = ok && ::ftruncate(file_, static_cast<off_t>(written_)) == 0 && ::fsync(file_) == 0;
  } else {
    if (ok && hadFile_) ::fchmod(file_, static_cast<mode_t>(oldMode_));
    ok = ok && ::fsync(file_) == 0;
  }
  if (!ok) {
    discard();
    return false;
  }
  int file = file_;
  file_ = -1;
  oldContent_.clear();
  ok = ::close(file) == 0;
  if (inPlace_) return ok;
  ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary_.c_str());
    return false;
  }
  syncFolder(folderOf(target_));
  return true;
}

void FileReplacement::discard() {
  if (file_ < 0) return;
  if (inPlace_ && written_ > 0) {
    // Best effort: what made the replacement fail may fail this too.
    if (::lseek(file_, 0, SEEK_SET) == 0 &&
        writeAll(file_, oldContent_.data(), oldContent_.size())) {
      ::ftruncate(file_, static_cast<off_t>(oldContent_.size()));
      ::fsync(file_);
    }
  }
  ::close(file_);
  file_ = -1;
  oldContent_.clear();
  if (!inPlace_) ::unlink(temporary_.c_str());
}

bool replaceFileContents(const char* path, const void* bytes, size_t size) {
  FileReplacement replacement;
  return replacement.begin(path) && replacement.write(bytes, size) && replacement.commit();
}

}  // namespace kestrum::platform
