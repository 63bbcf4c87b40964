// The environment of a run: the variables that change how the runtime behaves.
// Needs: the C library's environment.
#pragma once

#include <cstdint>

namespace kestrum::platform {

// The value of an environment variable, or null when it is unset.
const char* environmentValue(const char* name);

// KESTRUM_HEADLESS is set (to anything): no dialog may wait for a person.
bool isHeadless();

// KESTRUM_SEED as an unsigned 32-bit number. False when unset, empty or not a whole number
// within 0 to 4294967295, so a mistyped seed never silently becomes 0.
bool seedFromEnvironment(uint32_t* seed);

}  // namespace kestrum::platform
