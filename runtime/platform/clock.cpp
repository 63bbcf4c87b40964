// Clocks and sleeps. SDL's counter is CLOCK_MONOTONIC in nanoseconds on Linux, and SDL_Delay only
// takes whole milliseconds, so fractional sleeps go straight to nanosleep.
// Needs: SDL2 timers, POSIX nanosleep, Linux timer slack.
#include "platform/clock.h"

#include <SDL.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cmath>

namespace kestrum::platform {

uint64_t performanceCounter() { return SDL_GetPerformanceCounter(); }

uint64_t performanceFrequency() { return SDL_GetPerformanceFrequency(); }

uint32_t tickCountMs() { return SDL_GetTicks(); }

void sleepMs(double ms) {
  if (!(ms > 0.0)) return;
  // The kernel lets a sleep of this thread end up to 50 us late by default, to batch wake-ups;
  // the frame limiter wants its sleeps as exact as they can be.
  static const bool exactWakeUps = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  (void)exactWakeUps;
  double whole = std::floor(ms / 1000.0);
  timespec left{};
  left.tv_sec = static_cast<time_t>(whole);
  left.tv_nsec = static_cast<long>((ms - whole * 1000.0) * 1.0e6);
  if (left.tv_nsec >= 1000000000L) left.tv_nsec = 999999999L;
  // A signal (SIGTERM is turned into a quit event) interrupts the sleep: finish it.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace kestrum::platform
