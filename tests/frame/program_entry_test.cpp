// The command line a game receives: arguments after the program name, joined by blanks, an
// argument with a blank (or an empty one) in double quotes.
#include "frame/program_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"

namespace kestrum {
namespace {

std::string joined(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return commandLineFromArguments(static_cast<int>(words.size()), argv.data()).cString();
}

TEST(ProgramEntry, CommandLineFromArguments) {
  struct Case {
    std::vector<std::string> argv;
    const char* line;
  };
  const Case cases[] = {
      {{"game"}, ""},
      {{"game", "-level", "3"}, "-level 3"},
      {{"game", "save game.dat", "x"}, "\"save game.dat\" x"},
      {{"game", "", "x"}, "\"\" x"},
      {{"game", "tab\there"}, "\"tab\there\""},
  };
  for (const Case& c : cases) EXPECT_EQ(joined(c.argv), c.line);
}

TEST(ProgramEntry, GetCommandLineReturnsACopy) {
  engine.commandLine = "-fast";
  BasicString copy = getCommandLine();
  copy.append(" more");
  EXPECT_STREQ(getCommandLine().cString(), "-fast");
  engine.commandLine = "";
  EXPECT_EQ(getCommandLine().length, 0u);
}

// Without any display the game cannot run: the player is told why, and the exit status says
// the program did not end normally.
TEST(ProgramEntry, NoWindowEndsWithAMessageAndStatus1) {
  auto run = [] {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    static char program[] = "game";
    static char* argv[] = {program, nullptr};
    programEntry(1, argv, "Quendalore", [] { std::_Exit(99); });
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "Kestrum could not open its window");
}

}  // namespace
}  // namespace kestrum
