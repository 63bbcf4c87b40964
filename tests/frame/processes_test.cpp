// runProcess and the splitting of its command line: words arrive as Windows programs would
// split them, the exit code is stored only when waiting, and a program that cannot start gives
// 0.
#include "frame/processes.h"
#include "frame/frame_commands.h"
#include "support/whole_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kestrum {
namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, WindowsRules) {
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"game.exe", {"game.exe"}},
      {"  a   b\tc  ", {"a", "b", "c"}},
      {"tool \"two words\" x", {"tool", "two words", "x"}},
      {"tool \"\"", {"tool", ""}},
      {"a\"b c\"d", {"ab cd"}},
      {"C:\\games\\run.exe \\\\server\\x", {"C:\\games\\run.exe", "\\\\server\\x"}},
      {"a \\\"quoted\\\"", {"a", "\"quoted\""}},      // \" is a literal quote
      {"a \"x\\\\\" y", {"a", "x\\", "y"}},           // \\" is a backslash, then a quote
      {"a \"say \"\"hi\"\"\"", {"a", "say \"hi\""}},  // "" inside quotes
      {"a \"unclosed b", {"a", "unclosed b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
  EXPECT_EQ(splitCommandLine(nullptr), Words{});
}

TEST(RunProcess, WaitStoresTheExitCode) {
  double code = -1;
  EXPECT_EQ(runProcess("sh -c \"exit 3\"", 1, 1, code), 1.0);
  EXPECT_EQ(code, 3.0);
  // The quoted argument with a blank arrives as one word: $# counts the arguments after $0.
  EXPECT_EQ(runProcess("sh -c \"exit $#\" zero \"one argument\" two", 1, 0, code), 1.0);
  EXPECT_EQ(code, 2.0);
  // No shell reads the line: a ; is just a character of an argument.
  EXPECT_EQ(runProcess("sh -c \"exit $#\" zero a;exit 7", 1, 0, code), 1.0);
  EXPECT_EQ(code, 2.0);
}

TEST(RunProcess, WithoutWaitTheCodeStaysZero) {
  std::filesystem::path marker =
      std::filesystem::temp_directory_path() / ("kestrum_run_" + std::to_string(::getpid()));
  std::filesystem::remove(marker);
  double code = -1;
  std::string line = "sh -c \"touch '" + marker.string() + "'; exit 5\"";
  EXPECT_EQ(runProcess(line.c_str(), 0, 1, code), 1.0);
  EXPECT_EQ(code, 0.0);
  // It did run; a later start collects it.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::remove(marker);
}

TEST(RunProcess, AProgramPathIsAGameFileName) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("kestrum_tools_" + std::to_string(::getpid()));
  fs::create_directories(folder / "Tools");
  testing::writeBytes(folder / "Tools" / "Run.sh", "#!/bin/sh\nexit $#\n");
  fs::permissions(folder / "Tools" / "Run.sh", fs::perms::owner_all);
  fs::path previous = fs::current_path();
  fs::current_path(folder);
  // Backslashes and another letter case, as the game's home system accepts them.
  for (const char* line : {"tools\\RUN.SH a b", ".\\TOOLS\\run.sh a b", "Tools/Run.sh a b"}) {
    double code = -1;
    EXPECT_EQ(runProcess(line, 1, 0, code), 1.0) << line;
    EXPECT_EQ(code, 2.0) << line;
  }
  fs::current_path(previous);
  fs::remove_all(folder);
}

TEST(RunProcess, MissingProgramGivesZero) {
  for (const char* line : {"kestrum-no-such-program-here --flag", "", "   ", "\"\" x"}) {
    double code = -1;
    EXPECT_EQ(runProcess(line, 1, 1, code), 0.0) << line;
    EXPECT_EQ(code, 0.0) << line;
  }
}

}  // namespace
}  // namespace kestrum
