// Running the whole runtime inside a test: each such test starts a game in a death-test child
// (the program stop ends that process), checks from inside it with require(), and pumps the
// window's events while it waits for something to happen.
#pragma once

#include <cstdint>
#include <string>

#include "frame/frame_commands.h"

namespace kestrum::testing {

// Inside the child: a failed check says what failed on standard error and ends with status
// 97, so that the parent's exit-code expectation fails and shows it.
void require(bool ok, const std::string& what);

// Starts the runtime as a game program titled title with the given start-up settings and runs
// body as its main routine; the stop after body ends the child with status 0.
[[noreturn]] void runGame(const char* title, void (*body)(),
                          const ProgramSettings& settings = ProgramSettings{});

// Pumps the runtime's events every 5 ms until done() is true or timeoutMs passes; false on
// time-out.
bool pumpUntil(bool (*done)(), double timeoutMs);
// Pumps for about ms.
void pumpFor(double ms);

// The colour number at a pixel of the back buffer (getPixel), and as hexadecimal text.
int32_t pixelAt(int x, int y);
std::string hex(int32_t colour);

// A path in this test's own temporary folder ($TMPDIR).
std::string scratchPath(const std::string& name);
// The runtime's error log.
std::string errorLogPath();

// Runs a shell command; returns its exit status (-1 when it did not exit normally).
int runCommand(const std::string& command);
// Runs a shell command and returns what it printed.
std::string commandOutput(const std::string& command);

}  // namespace kestrum::testing
