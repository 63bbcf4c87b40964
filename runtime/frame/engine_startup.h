// Engine start-up: turns the defaults of the program entry into a running runtime (window,
// renderer and GL context, display mode, working folder, clocks).
// Needs: the platform window, folders and environment; the renderer; frame presentation.
#pragma once

#include <string>

namespace kestrum {

// Returns 0 in every case. When the window or the GL context cannot be made it returns early
// with the renderer (or the window) absent; engineStartupFailure says why.
int engineStartup(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                  const char* title);

// Why the last start-up failed, for the player; empty after a successful one.
const char* engineStartupFailure();

// The folder of a program file: everything before its last slash or backslash, without the
// separator; a name without one stays whole.
std::string programFolderOf(const std::string& programPath);

}  // namespace kestrum
