// Replacing a file's whole content so that a crash, a kill or a full disk at any moment leaves
// either the old file or the new one, whole: the new content goes to a temporary file in the
// same folder, is flushed to the disk, and is renamed over the old file.
// Needs: POSIX files.
#pragma once

#include <cstddef>

namespace kestrum::platform {

// Writes bytes as the new content of path (creating it when missing). A symbolic link is
// followed, so the file it leads to is replaced and the link stays. False when any step fails;
// the old file is then untouched and the temporary file removed. A kill midway can leave a
// temporary file named ".<name>.<digits>.tmp" beside it, never a damaged file.
bool replaceFileContents(const char* path, const void* bytes, size_t size);

}  // namespace kestrum::platform
