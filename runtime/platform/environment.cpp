// Environment variables of a run (KESTRUM_HEADLESS, KESTRUM_SEED).
// Needs: the C library's environment.
#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>

namespace kestrum::platform {

const char* environmentValue(const char* name) { return std::getenv(name); }

bool isHeadless() { return environmentValue("KESTRUM_HEADLESS") != nullptr; }

bool seedFromEnvironment(uint32_t* seed) {
  const char* text = environmentValue("KESTRUM_SEED");
  // A leading digit is required because strtoull would otherwise skip leading spaces and accept a
  // sign, and an empty value is refused here too.
  if (text == nullptr || text[0] < '0' || text[0] > '9') return false;
  // errno is cleared because strtoull only sets it on overflow; *end must be the terminator, so
  // "12x" is refused.
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return false;
  *seed = static_cast<uint32_t>(value);
  return true;
}

}  // namespace kestrum::platform
