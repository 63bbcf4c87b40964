// The debug channel on a file or standard error. Each text is one write to a file opened for
// appending and closed again, so that a reader sees it at once and texts of the same run never
// overwrite each other.
// Needs: POSIX files.
#include "platform/debug_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kestrum::platform {

namespace {

const char* channelName() {
  const char* name = std::getenv("KESTRUM_DEBUG_OUTPUT");
  return (name != nullptr && name[0] != '\0') ? name : nullptr;
}

void writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

bool debuggerAttached() { return channelName() != nullptr; }

void writeDebugChannel(const char* text, size_t length) {
  const char* name = channelName();
  if (name == nullptr) return;
  if (std::strcmp(name, "-") == 0) {
    writeAll(STDERR_FILENO, text, length);
    return;
  }
  int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  writeAll(fd, text, length);
  ::close(fd);
}

}  // namespace kestrum::platform
