// What the system tells about itself: the local date and time, and the machine's identifier.
// Needs: POSIX time, /etc/machine-id.
#pragma once

#include <cstdint>

namespace kestrum::platform {

struct LocalDateTime {
  int year;   // full year
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
};

LocalDateTime localDateTime();

// The first eight hexadecimal digits of /etc/machine-id as a 32-bit number. False when the file
// cannot be read or does not start with eight hexadecimal digits.
bool machineSerialNumber(uint32_t& serial);

}  // namespace kestrum::platform
