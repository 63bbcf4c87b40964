// Helpers for tests that run the whole runtime under Xvfb. Each such test starts the runtime in
// a death-test child (the stop ends that process), checks from inside it with require(), and
// talks to the window from outside as another X client would.
#pragma once

#include <cstdint>
#include <string>

namespace kestrum::gui_test {

// Inside the child: a failed check says what failed on standard error and ends with status
// 97, so that the parent's exit-code expectation fails and shows it.
void require(bool ok, const std::string& what);

// Starts the runtime as a game program titled title and runs body as its main routine.
[[noreturn]] void runGame(const char* title, void (*body)());

std::string readFile(const std::string& path);
std::string errorLogPath();
// Runs a shell command; returns its exit status (-1 when it did not exit normally).
int runCommand(const std::string& command);
// Runs a shell command and returns what it printed.
std::string commandOutput(const std::string& command);

// The main window's X id.
uint64_t mainWindowId();
// A mapped window of another X client, for the focus to move to.
uint64_t createOtherClientWindow();
// Gives window the input focus and waits until the X server says it has it.
void focusWindow(uint64_t window);
// The message a window manager sends when the close button is pressed (WM_DELETE_WINDOW).
void sendDeleteWindow(uint64_t window);

// Pumps the runtime's events every 10 ms until done() is true or timeoutMs passes.
bool pumpUntil(bool (*done)(), double timeoutMs);

}  // namespace kestrum::gui_test
