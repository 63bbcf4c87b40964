// The line-numbered file: loading and its errors, the write-back when another file is loaded or
// the program ends, hostile file content, and a write-back that is never seen half done.
#include "files/line_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_commands.h"
#include "engine/engine_state.h"
#include "files/files_commands.h"
#include "frame/frame_commands.h"
#include "frame/program_stop.h"
#include "support/scratch_folder.h"

namespace kestrum {
namespace {

using testing::readBytes;
using testing::writeBytes;

class LineFileTest : public testing::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    engine.errorCode = 0;
  }
};

std::string text(const BasicString& value) { return std::string(value.cString(), value.length); }

TEST_F(LineFileTest, AMissingFileGivesNoFileOnceThenNoDataAndRecordsError3) {
  EXPECT_EQ(text(readFileLine("missing.txt", 0)), "NO_FILE");
  EXPECT_EQ(engine.errorCode, 3.0);
  engine.errorCode = 0;
  // The failed load left the name cached, so the second read finds an empty line.
  EXPECT_EQ(text(readFileLine("missing.txt", 0)), "NO_DATA");
  EXPECT_EQ(engine.errorCode, 0.0);
  EXPECT_EQ(readFileLineNumber("missing.txt", 3), 0.0);
}

TEST_F(LineFileTest, WritingLine5ThenReadingAnotherFileWritesSixLines) {
  writeFileLine("new.txt", 5, "five");
  EXPECT_FALSE(std::filesystem::exists(folder / "new.txt"));  // nothing is written yet
  readFileLine("other.txt", 2);
  EXPECT_EQ(readBytes(folder / "new.txt"), "\r\n\r\n\r\n\r\n\r\nfive\r\n");
  EXPECT_EQ(text(readFileLine("new.txt", 5)), "five");
  EXPECT_EQ(text(readFileLine("new.txt", 4)), "NO_DATA");
}

TEST_F(LineFileTest, AnIndexOutsideTheCacheRecordsError7AndLeavesTheCacheAlone) {
  writeBytes(folder / "a.txt", "zero\r\n");
  EXPECT_EQ(text(readFileLine("a.txt", 0)), "zero");
  for (double index : {256.0, -1.0, 1e12, std::nan("")}) {
    engine.errorCode = 0;
    EXPECT_EQ(text(readFileLine("b.txt", index)), "NO_DATA");
    EXPECT_EQ(engine.errorCode, 7.0);
    engine.errorCode = 0;
    writeFileLine("b.txt", index, "x");
    EXPECT_EQ(engine.errorCode, 7.0);
  }
  EXPECT_EQ(lineFileCache().lineFileName, "a.txt");
  EXPECT_EQ(lineFileCache().dirty, 0);
  EXPECT_EQ(text(readFileLine("a.txt", 255.9)), "NO_DATA");  // truncated to 255
}

TEST_F(LineFileTest, TheCacheIsReloadedOnlyForAnotherName) {
  writeBytes(folder / "a.txt", "old\n");
  EXPECT_EQ(text(readFileLine("a.txt", 0)), "old");
  writeBytes(folder / "a.txt", "new\n");
  EXPECT_EQ(text(readFileLine("a.txt", 0)), "old");
  readFileLine("b.txt", 0);
  EXPECT_EQ(text(readFileLine("a.txt", 0)), "new");
  // A clean cache is never written back.
  EXPECT_FALSE(std::filesystem::exists(folder / "b.txt"));
}

TEST_F(LineFileTest, NumbersAndLongTextsAreStoredAsLines) {
  writeFileLineNumber("n.txt", 0, 2.5);
  writeFileLineNumber("n.txt", 1, -70000);
  writeFileLine("n.txt", 2, BasicString(std::string(2000, 'q').c_str()));
  EXPECT_EQ(readFileLineNumber("n.txt", 0), 2.5);
  EXPECT_EQ(readFileLineNumber("n.txt", 1), -70000);
  EXPECT_EQ(readFileLine("n.txt", 2).length, 1023u);
  ASSERT_TRUE(flushLineFile());
  EXPECT_EQ(readBytes(folder / "n.txt"), "2.5\r\n-70000\r\n" + std::string(1023, 'q') + "\r\n");
}

TEST_F(LineFileTest, HostileContentIsReadWithinBounds) {
  std::string content;
  content += "plain\r\n";
  content += std::string("zero\0hidden\n", 12);
  content += "caf\xc3\xa9\n";                // bytes above 0x7F are text, not controls
  content += "trail \t\x01\x1f\r\n";         // trailing controls go, the blank before them stays
  content += std::string(1500, 'L') + "\n";  // one line, however long
  content += "\n";
  content += "last line without a line feed";
  writeBytes(folder / "h.txt", content);
  const char* expected[] = {"plain", "zero", "caf\xc3\xa9", "trail "};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text(readFileLine("h.txt", i)), expected[i]) << i;
  EXPECT_EQ(text(readFileLine("h.txt", 4)), std::string(1500, 'L'));
  EXPECT_EQ(text(readFileLine("h.txt", 5)), "NO_DATA");
  EXPECT_EQ(text(readFileLine("h.txt", 6)), "last line without a line feed");
  EXPECT_EQ(lineFileCache().lastLine, 6);
}

TEST_F(LineFileTest, ALongLineOnDiskKeepsItsNumberAndSurvivesAWriteBack) {
  std::string longLine(3000, 'L');
  writeBytes(folder / "long.txt", "zero\r\n" + longLine + "\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(text(readFileLine("long.txt", 2)), "two");
  writeFileLine("long.txt", 3, "THREE");
  ASSERT_TRUE(flushLineFile());
  EXPECT_EQ(readBytes(folder / "long.txt"), "zero\r\n" + longLine + "\r\ntwo\r\nTHREE\r\n");
}

TEST_F(LineFileTest, AWrittenLineEndsAtItsFirstZeroByte) {
  BasicString withZero;
  withZero.appendBytes("kept\0dropped", 12);
  writeFileLine("z.txt", 0, withZero);
  EXPECT_EQ(text(readFileLine("z.txt", 0)), "kept");
  ASSERT_TRUE(flushLineFile());
  EXPECT_EQ(readBytes(folder / "z.txt"), "kept\r\n");
}

TEST_F(LineFileTest, OnlyTheFirst256LinesAreLoaded) {
  std::string content;
  for (int i = 0; i < 300; ++i) content += std::to_string(i) + "\n";
  writeBytes(folder / "many.txt", content);
  EXPECT_EQ(readFileLineNumber("many.txt", 255), 255);
  EXPECT_EQ(lineFileCache().lastLine, 255);
}

TEST_F(LineFileTest, EmptyFilesAndFoldersAsNames) {
  writeBytes(folder / "empty.txt", "");
  EXPECT_EQ(text(readFileLine("empty.txt", 0)), "NO_DATA");
  std::filesystem::create_directory(folder / "dir");
  EXPECT_EQ(text(readFileLine("dir", 0)), "NO_FILE");
  writeFileLine("dir", 0, "x");
  // The write-back into a folder fails quietly and leaves the folder as it was.
  EXPECT_FALSE(flushLineFile());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "dir"));
}

TEST_F(LineFileTest, AChangedCacheIsWrittenBackWhenTheProgramEnds) {
  EXPECT_EXIT(
      {
        writeFileLine("saved.txt", 1, "kept");
        endProgram();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readBytes(folder / "saved.txt"), "\r\nkept\r\n");
}

// Exits 0 when the write-back of a 10 KB file failed, as it must with room for 4 KB.
[[noreturn]] void writeBackWithLittleSpace() {
  // The file size limit stands in for a full disk: writes past it fail.
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  for (int i = 0; i < 100; ++i) writeFileLine("save.txt", i, std::string(100, 'n').c_str());
  bool written = flushLineFile();
  std::_Exit(written ? 1 : 0);
}

TEST_F(LineFileTest, AWriteBackThatRunsOutOfSpaceLeavesTheOldFileWhole) {
  std::string old = "old line\r\n";
  writeBytes(folder / "save.txt", old);
  EXPECT_EXIT(writeBackWithLittleSpace(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readBytes(folder / "save.txt"), old);
}

// The content of write-back number generation: 256 lines that all name it.
std::string generationLine(int generation) {
  return "generation " + std::to_string(generation) + " " + std::string(900, 'g');
}

std::string generationFile(int generation) {
  std::string file;
  for (int i = 0; i < kLineFileLines; ++i) file += generationLine(generation) + "\r\n";
  return file;
}

[[noreturn]] void rewriteForever() {
  for (int generation = 1;; ++generation) {
    BasicString line(generationLine(generation).c_str());
    for (int i = 0; i < kLineFileLines; ++i) writeFileLine("save.txt", i, line);
    readFileLine("elsewhere.txt", 0);  // loading another name writes save.txt back
  }
}

bool isWholeGeneration(const std::string& content) {
  std::string first = content.substr(0, content.find('\r'));
  if (first.rfind("generation ", 0) != 0) return false;
  int generation = std::stoi(first.substr(11));
  return content == generationFile(generation);
}

TEST_F(LineFileTest, AKillDuringWriteBackLeavesTheOldOrTheNewFileWhole) {
  writeBytes(folder / "save.txt", generationFile(0));
  for (int attempt = 0; attempt < 40; ++attempt) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) rewriteForever();
    // Kill points spread over the first 12 ms, several write-backs deep.
    ::usleep(static_cast<useconds_t>(200 + (attempt * 317) % 12000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string content = readBytes(folder / "save.txt");
    ASSERT_TRUE(isWholeGeneration(content))
        << "attempt " << attempt << ": " << content.size() << " bytes";
  }
  // The next write-back clears what the killed writers left behind: the folder holds the
  // save and nothing else.
  writeFileLine("save.txt", 0, "after the kills");
  ASSERT_TRUE(flushLineFile());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"save.txt"});
}

}  // namespace
}  // namespace kestrum
