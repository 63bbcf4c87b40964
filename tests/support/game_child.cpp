// Running the runtime in a test's child process, and the small tools its checks use.
#include "support/game_child.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "frame/window_procedure.h"
#include "gfx2d/gfx2d_commands.h"
#include "platform/error_log.h"

namespace kestrum::testing {

// std::_Exit skips atexit handlers and static destructors, so the child ends at once; status 97
// separates a failed check from the normal exit with 0.
void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
  // _Exit does not flush stdio streams, so the message is flushed first.
  std::fflush(stderr);
  std::_Exit(97);
}

void runGame(const char* title, void (*body)(), const ProgramSettings& settings) {
  // programEntry takes a writable argv like main's, so these static arrays give it one name and
  // the closing null pointer, both valid for the whole run.
  static char program[] = "kestrum_test_game";
  static char* argv[] = {program, nullptr};
  programEntry(1, argv, title, body, settings);
}

bool pumpUntil(bool (*done)(), double timeoutMs) {
  auto end = std::chrono::steady_clock::now() +
             std::chrono::microseconds(static_cast<long long>(timeoutMs * 1000.0));
  for (;;) {
    // The first pump comes before the first test, so done() sees fresh events even with a time-out
    // of 0.
    pumpMessages();
    if (done()) return true;
    // The clock is read after done(), so a condition met on the last pump still counts as success.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void pumpFor(double ms) {
  // The lambda is never done, so this always runs to the time-out, and the false result is
  // dropped.
  pumpUntil([] { return false; }, ms);
}

int32_t pixelAt(int x, int y) { return static_cast<int32_t>(getPixel(x, y)); }

std::string hex(int32_t colour) {
  std::ostringstream text;
  text << "0x" << std::hex << colour;
  return text.str();
}

std::string scratchPath(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/" + name;
}

std::string errorLogPath() { return platform::errorLogPath(); }

int runCommand(const std::string& command) {
  int status = std::system(command.c_str());
  // system() gives a wait status, not an exit code; a shell killed by a signal yields -1 here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string commandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

}  // namespace kestrum::testing
