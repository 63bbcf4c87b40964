// Local time through localtime_r; the machine identifier from /etc/machine-id, which stands in
// for the volume serial number a game keyed its saves or licences to.
// Needs: POSIX time and files.
#include "platform/system_info.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace kestrum::platform {

LocalDateTime localDateTime() {
  time_t now = ::time(nullptr);
  struct tm parts {};
  ::localtime_r(&now, &parts);
  return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

bool machineSerialNumber(uint32_t& serial) {
  int fd = ::open("/etc/machine-id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char digits[8];
  ssize_t got = ::read(fd, digits, sizeof digits);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof digits)) return false;
  uint32_t value = 0;
  for (char c : digits) {
    uint32_t nibble;
    if (c >= '0' && c <= '9') {
      nibble = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      nibble = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      nibble = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    value = (value << 4) | nibble;
  }
  serial = value;
  return true;
}

}  // namespace kestrum::platform
