// Whole-file helpers, the current directory and platformInfo.
#include "files/whole_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "files/files_commands.h"
#include "support/scratch_folder.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

// Each test runs inside its own empty scratch folder, so bare names such as "five.bin" resolve
// there.
class WholeFilesTest : public testing::ScratchFolderTest {};

// Built from the explicit length rather than stopping at a terminator, so the comparisons see
// every character the BasicString holds.
std::string text(const BasicString& value) { return std::string(value.cString(), value.length); }

TEST_F(WholeFilesTest, SizeExistenceAndDeletion) {
  writeBytes(folder / "five.bin", "12345");
  fs::create_directory(folder / "dir");
  EXPECT_EQ(fileSize("five.bin"), 5.0);
  EXPECT_EQ(fileExists("FIVE.BIN"), 1.0);  // any letter case finds the file
  // A folder reports size 0 and does not count as an existing file.
  EXPECT_EQ(fileSize("dir"), 0.0);
  EXPECT_EQ(fileExists("dir"), 0.0);
  EXPECT_EQ(fileExists("missing"), 0.0);
  // The first delete reports 1.0; once the file is gone a second one reports 0.0.
  EXPECT_EQ(deleteFile("five.bin"), 1.0);
  EXPECT_EQ(deleteFile("five.bin"), 0.0);
  EXPECT_EQ(fileExists("five.bin"), 0.0);
}

TEST_F(WholeFilesTest, CopyFileCopiesEveryChunkAndOverwrites) {
  std::string content;
  // 10000 bytes of the pattern i * 7 cut to char, copied over a 20000-byte destination, so an
  // equal result also shows that the old tail was cut off.
  for (int i = 0; i < 10000; ++i) content += static_cast<char>(i * 7);
  writeBytes(folder / "source.bin", content);
  writeBytes(folder / "copy.bin", std::string(20000, 'z'));
  fs::create_directory(folder / "Sub");
  copyFile("source.bin", "copy.bin");
  // The backslash works as a separator and puts the copy inside Sub.
  copyFile("source.bin", "Sub\\copy.bin");
  EXPECT_EQ(readBytes(folder / "copy.bin"), content);
  EXPECT_EQ(readBytes(folder / "Sub" / "copy.bin"), content);
}

TEST_F(WholeFilesTest, CopyFileWithoutASourceOrOntoItselfChangesNothing) {
  writeBytes(folder / "kept.txt", "keep me");
  // A missing source leaves the existing destination untouched.
  copyFile("missing.txt", "kept.txt");
  EXPECT_EQ(readBytes(folder / "kept.txt"), "keep me");
  // The same file, reached through another letter case or through "./", must not be truncated by
  // copying onto itself.
  copyFile("kept.txt", "KEPT.TXT");
  copyFile("kept.txt", "./kept.txt");
  EXPECT_EQ(readBytes(folder / "kept.txt"), "keep me");
}

// Exits 0 when a copy that outgrows a 4 KB file size limit left no destination behind.
[[noreturn]] void copyWithLittleSpace() {
  ::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limit are both 4096 bytes; with SIGXFSZ ignored, a write past the limit fails
  // instead of killing the process.
  struct rlimit limit = {4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  copyFile("big.bin", "copy.bin");
  // _Exit skips destructors and atexit handlers in the child; status 1 means the partial copy was
  // left behind.
  std::_Exit(fs::exists("copy.bin") ? 1 : 0);
}

TEST_F(WholeFilesTest, ACopyThatFailsHalfwayDeletesTheDestination) {
  writeBytes(folder / "big.bin", std::string(10000, 'b'));
  // Runs in a death-test child, so the size limit and the signal setting never reach the main test
  // process.
  EXPECT_EXIT(copyWithLittleSpace(), ::testing::ExitedWithCode(0), "");
}

TEST_F(WholeFilesTest, CurrentDirectoryEndsInOneSlash) {
  fs::create_directory(folder / "Games");
  // Lower-case "games" finds the folder made as "Games"; the reported path keeps the case on disk
  // and ends in one slash.
  EXPECT_EQ(setCurrentDirectory("games"), 1.0);
  std::string expected = (folder / "Games").string() + "/";
  EXPECT_EQ(text(currentDirectory()), expected);
  // ".." goes back to the scratch folder; a missing or empty name fails and leaves the directory
  // where it was.
  EXPECT_EQ(setCurrentDirectory(".."), 1.0);
  EXPECT_EQ(setCurrentDirectory("missing"), 0.0);
  EXPECT_EQ(setCurrentDirectory(""), 0.0);
  EXPECT_EQ(text(currentDirectory()), folder.string() + "/");
  EXPECT_EQ(setCurrentDirectory("/"), 1.0);
  // The root stays a single "/", with no second slash added.
  EXPECT_EQ(text(currentDirectory()), "/");
}

TEST_F(WholeFilesTest, PlatformInfoUpperCasesTheKeyInPlace) {
  struct Case {
    const char* key;
    const char* keyAfter;
    const char* pattern;
  };
  // An empty key gives "LINUX" and an unknown one "NO_DATA"; the time pattern allows unpadded
  // month, day, hour, minute and second, with seconds up to 60.
  const Case cases[] = {
      {"", "", "LINUX"},
      {"device", "DEVICE", "DESKTOP"},
      {"time", "TIME",
       "[0-9]{4}-([1-9]|1[0-2])-([1-9]|[12][0-9]|3[01]) "
       "([1-9]?[0-9]):([1-5]?[0-9]):([1-5]?[0-9]|60)"},
      {"Id", "ID", "[0-9A-F]{8}"},
      {"what", "WHAT", "NO_DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    BasicString key(c.key);
    std::string result = text(platformInfo(key));
    // platformInfo upper-cases the caller's own BasicString, not a copy of it.
    EXPECT_EQ(text(key), c.keyAfter);
    EXPECT_THAT(result, ::testing::MatchesRegex(c.pattern));
  }
}

TEST(MachineIdText, MasksTheSerialAndWritesItsBytesLowestFirst) {
  // A serial equal to the mask gives all zeros, since x ^ x = 0.
  EXPECT_EQ(std::string(machineIdText(0x5C3A81E7).cString()), "00000000");
  // 0x00FA17ED ^ 0x5C3A81E7 = 0x5CC0960A: bytes 0A 96 C0 5C.
  EXPECT_EQ(std::string(machineIdText(0xFA17ED).cString()), "0A96C05C");
  // After masking the value is 0x12345678, written lowest byte first: 78 56 34 12.
  EXPECT_EQ(std::string(machineIdText(0x5C3A81E7 ^ 0x12345678).cString()), "78563412");
}

}  // namespace
}  // namespace kestrum
