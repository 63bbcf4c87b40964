// The clocks and sleeps of the platform: a high-resolution counter, a millisecond tick count
// and sleeps of a fractional number of milliseconds.
// Needs: SDL2 timers, POSIX nanosleep.
#pragma once

#include <cstdint>

namespace kestrum::platform {

// The high-resolution counter and its rate in counts per second (0 when there is none).
uint64_t performanceCounter();
uint64_t performanceFrequency();

// Milliseconds since the platform's timers started; wraps after 49 days.
uint32_t tickCountMs();

// Sleeps about ms milliseconds (fractions count); 0 or less returns at once. A sleep can end
// late by a fraction of a millisecond, never early.
void sleepMs(double ms);

}  // namespace kestrum::platform
