// The input tests' game start: the runtime with its input system running (captured or free
// pointer) and the focus on its window, as a person would have it before pressing keys.
#pragma once

#include "frame/frame_commands.h"

namespace kestrum::input_test {

// Starts the runtime titled "Input" (directMouse as given, or with its whole settings), gives
// its window the focus and runs body; the stop after body ends the child with 0.
[[noreturn]] void runGame(int directMouse, void (*body)());
[[noreturn]] void runGame(const ProgramSettings& settings, void (*body)());

// presentFrame, which polls the input for the frame.
void presentInputFrame();

}  // namespace kestrum::input_test
