// Listing the current directory into a string array, folders first, files filtered by a
// wildcard pattern.
// Needs: BasicString, BasicStringArray, the platform's folder listing.
#pragma once

#include "core/basic_array.h"
#include "core/basic_string.h"

namespace kestrum {

// "*" matches any run of bytes, "?" any one byte except ".", other bytes themselves with ASCII
// letters folded. A mismatch after a "*" retries one byte further along the name from where
// that "*" matched; without one it is final.
bool matchesWildcard(const char* name, const char* pattern);

}  // namespace kestrum
