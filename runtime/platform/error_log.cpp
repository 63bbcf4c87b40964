// The error log file: one line per write, each write opening and closing the file so that the
// log holds everything written before a crash.
// Needs: POSIX files.
#include "platform/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kestrum::platform {

std::string temporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir != nullptr && dir[0] != '\0') ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string errorLogPath() { return temporaryFolder() + "ErrorLog.txt"; }

void appendErrorLog(const char* text) {
  // The temporary folder is shared: a link planted at the log's name is never written through.
  int fd =
      ::open(errorLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  std::string line = text;
  line += "\r\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

void deleteErrorLog() { ::unlink(errorLogPath().c_str()); }

}  // namespace kestrum::platform
