// The debug channel: what a debugger attached to the process would receive. KESTRUM_DEBUG_OUTPUT
// names a file, or "-" for standard error; while it is set a debugger counts as attached.
// Needs: POSIX files.
#pragma once

#include <cstddef>

namespace kestrum::platform {

// True while KESTRUM_DEBUG_OUTPUT is set and not empty.
bool debuggerAttached();

// Appends the bytes unchanged (no line end is added) and makes them visible at once. Does
// nothing when no debugger is attached; a channel that cannot be written drops the text.
void writeDebugChannel(const char* text, size_t length);

}  // namespace kestrum::platform
