// fileDialog through a stand-in zenity on the PATH: the filter pairs become zenity's filters,
// a chosen name comes back with slashes, a cancel, a missing zenity and a headless run give
// "NO_FILE", and the current folder survives the dialog.
#include "frame/file_dialog.h"
#include "frame/frame_commands.h"
#include "support/whole_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrum {
namespace {

using Words = std::vector<std::string>;

// fileDialogWords only builds the argument list: folder "/g" becomes "--filename=/g/", ";" between
// patterns becomes a space, "*.*" becomes "*", and "--save" appears only for a save dialog; a
// description without a pattern, an empty pattern or an empty description adds no filter, and an
// empty description also stops the pairs after it.
TEST(FileDialogWords, FilterPairsBecomeZenityFilters) {
  struct Case {
    bool open;
    const char* filter;
    Words tail;  // after "zenity --file-selection"
  } cases[] = {
      {true, "Text|*.txt", {"--filename=/g/", "--file-filter=Text | *.txt"}},
      {true,
       "Images|*.png;*.bmp|All|*.*",
       {"--filename=/g/", "--file-filter=Images | *.png *.bmp", "--file-filter=All | *"}},
      {false, "", {"--save", "--filename=/g/"}},
      {true, "Lonely description", {"--filename=/g/"}},
      {true, "A|*.a||B|*.b", {"--filename=/g/", "--file-filter=A | *.a"}},  // empty ends it
      {true, "Empty|", {"--filename=/g/"}},
  };
  for (const Case& c : cases) {
    Words expected = {"zenity", "--file-selection"};
    // Each case's tail follows the fixed "zenity --file-selection" prefix.
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(fileDialogWords(c.open, c.filter, "/g"), expected) << c.filter;
  }
  // A 5000-character description; only two words are expected, the prefix, so the pair that does
  // not fit adds no filter.
  std::string huge(5000, 'x');
  huge += "|*.x";
  EXPECT_EQ(fileDialogWords(true, huge.c_str(), "").size(), 2u)
      << "a filter beyond the buffer loses what does not fit";
}

// PATH is replaced by the fixture's bin folder alone, so only the script written there can be
// found as zenity; KESTRUM_HEADLESS is unset so fileDialog tries to start it, and TearDown sets it
// back to "1".
class StandInZenity : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id only, so every test of this fixture in one process uses the same folder;
    // TearDown removes it.
    folder =
        std::filesystem::temp_directory_path() / ("kestrum_dialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "bin");
    oldPath = std::getenv("PATH");
    oldFolder = std::filesystem::current_path();
    ::setenv("PATH", (folder / "bin").c_str(), 1);
    ::unsetenv("KESTRUM_HEADLESS");
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    ::setenv("KESTRUM_HEADLESS", "1", 1);
    std::filesystem::current_path(oldFolder);
    std::filesystem::remove_all(folder);
  }
  // A zenity that records its arguments, moves to another folder, prints answer and exits with
  // status.
  void writeZenity(const std::string& answer, int status) {
    std::filesystem::path script = folder / "bin" / "zenity";
    // The script writes each argument on its own line into args, changes to "/", prints the answer
    // and exits with the given status.
    testing::writeBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                    (folder / "args").string() + "'\ncd /\nprintf '%s\\n' '" +
                                    answer + "'\nexit " + std::to_string(status) + "\n");
    // owner_all gives the owner read, write and execute, so the script can be run.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  // One line per argument, without the program name, as the script's loop printed them.
  std::string arguments() const { return testing::readBytes(folder / "args"); }
  std::filesystem::path folder;
  std::string oldPath;
  std::filesystem::path oldFolder;
};

TEST_F(StandInZenity, ChosenFileComesBackWithSlashes) {
  // The answer uses backslashes, which come back as forward slashes.
  writeZenity("D:\\data\\a.txt", 0);
  std::filesystem::current_path(folder);
  BasicString chosen = fileDialog(1, "Text|*.txt");
  EXPECT_STREQ(chosen.cString(), "D:/data/a.txt");
  // The filename word is the current folder plus a slash, so the dialog opens where the program
  // currently is.
  EXPECT_EQ(arguments(),
            "--file-selection\n--filename=" + folder.string() + "/\n--file-filter=Text | *.txt\n");
  EXPECT_EQ(std::filesystem::current_path(), folder) << "the dialog's folder change is undone";
}

TEST_F(StandInZenity, SaveDialogAsksForSave) {
  writeZenity("/tmp/new file.sav", 0);
  EXPECT_STREQ(fileDialog(0, "Saves|*.sav").cString(), "/tmp/new file.sav");
  EXPECT_NE(arguments().find("--save\n"), std::string::npos);
}

TEST_F(StandInZenity, CancelMissingZenityAndHeadlessGiveNoFile) {
  // Status 1 with empty output counts as a cancel; status 5 with a printed path shows that a
  // failed run's output is thrown away.
  writeZenity("", 1);
  EXPECT_STREQ(fileDialog(1, "Text|*.txt").cString(), "NO_FILE") << "cancelled";
  writeZenity("/ignored/because/failed", 5);
  EXPECT_STREQ(fileDialog(1, "Text|*.txt").cString(), "NO_FILE") << "zenity failed";
  // With the script gone, nothing named zenity is on PATH.
  std::filesystem::remove(folder / "bin" / "zenity");
  EXPECT_STREQ(fileDialog(1, "Text|*.txt").cString(), "NO_FILE") << "no zenity on the PATH";
  writeZenity("/a/b.txt", 0);
  // args is removed so that its absence after the headless call proves the script never ran.
  std::filesystem::remove(folder / "args");
  ::setenv("KESTRUM_HEADLESS", "1", 1);
  EXPECT_STREQ(fileDialog(1, "Text|*.txt").cString(), "NO_FILE") << "headless";
  EXPECT_FALSE(std::filesystem::exists(folder / "args")) << "headless never starts zenity";
}

}  // namespace
}  // namespace kestrum
