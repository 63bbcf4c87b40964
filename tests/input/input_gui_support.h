// Helpers for the input tests under Xvfb: the runtime started in a death-test child with its
// input system running and the focus on its window, and keys and buttons sent through xdotool
// as a person would press them.
#pragma once

#include <string>

namespace kestrum::input_test {

// Inside the child: a failed check prints what failed and ends with status 97.
void require(bool ok, const std::string& what);

// Starts the runtime titled "Input" (directMouse as given), makes sure its input system runs,
// gives its window the focus and runs body; the stop after body ends the child with 0.
[[noreturn]] void runGame(int directMouse, void (*body)());

// Runs "xdotool <arguments>"; the child fails when xdotool does.
void xdotool(const std::string& arguments);

// Pumps the window's events every 5 ms until done() or timeoutMs passes; false on time-out.
bool pumpUntil(bool (*done)(), double timeoutMs);
// Pumps for about ms.
void pumpFor(double ms);

// presentFrame with the frame's input poll in front of it.
void presentInputFrame();

}  // namespace kestrum::input_test
