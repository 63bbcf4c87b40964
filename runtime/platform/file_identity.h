// Whether two names lead to one and the same file (same device and inode), links and
// different spellings of a path included.
// Needs: POSIX stat.
#pragma once

namespace kestrum::platform {

// False when either name does not exist.
bool sameFile(const char* first, const char* second);

}  // namespace kestrum::platform
