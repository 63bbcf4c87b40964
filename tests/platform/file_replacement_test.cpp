// Replacing a file's content: the permission bits stay, a folder the program may not write in
// still gets the save (in place), a replacement can be written in pieces and abandoned, and
// temporary files left by a killed writer are cleared the next time that file is replaced.
#include "platform/file_replacement.h"
#include "support/whole_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrum::platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("kestrum-replace-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
  }

  fs::path folder;
};

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

bool replace(const fs::path& path, const std::string& text) {
  return replaceFileContents(path.c_str(), text.data(), text.size());
}

TEST_F(FileReplacementTest, TheFileKeepsItsPermissionBits) {
  for (mode_t mode : {0600, 0640, 0755, 0444}) {
    fs::path file = folder / ("mode" + std::to_string(mode));
    testing::writeBytes(file, "old content");
    ::chmod(file.c_str(), mode);
    EXPECT_TRUE(replace(file, "new")) << std::oct << mode;
    EXPECT_EQ(testing::readBytes(file), "new");
    EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
  }
}

// In a child that may not create files in the folder (it runs as another user when the test
// runs as root, who may write anywhere), replaces the writable file and exits 0 when the new
// content arrived.
[[noreturn]] void replaceWithoutFolderRights(const fs::path& file) {
  if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) std::_Exit(2);
  std::string longer(5000, 'n');
  bool ok = replace(file, "short") && testing::readBytes(file) == "short" &&
            replace(file, longer) && testing::readBytes(file) == longer && replace(file, "end") &&
            testing::readBytes(file) == "end";
  // Abandoned halfway, a replacement in place puts the old content back.
  {
    FileReplacement abandoned;
    ok = ok && abandoned.begin(file.c_str()) && abandoned.write(longer.data(), longer.size());
  }
  std::_Exit(ok && testing::readBytes(file) == "end" ? 0 : 1);
}

TEST_F(FileReplacementTest, AFolderWithoutWriteRightsGetsTheFileReplacedInPlace) {
  fs::path file = folder / "save.txt";
  testing::writeBytes(file, "an old save that is longer than the new one");
  ::chmod(file.c_str(), 0640);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    ::chmod(folder.c_str(), 0755);  // nobody may enter but not create
  } else {
    ::chmod(folder.c_str(), 0555);
  }
  EXPECT_EXIT(replaceWithoutFolderRights(file), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(testing::readBytes(file), "end");
  EXPECT_EQ(modeOf(file), 0640u);
  ::chmod(folder.c_str(), 0755);
  // Nothing besides the file: no temporary was made.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The number of a process that has ended.
pid_t endedProcess() {
  pid_t child = ::fork();
  if (child == 0) std::_Exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(FileReplacementTest, TemporaryFilesOfEndedWritersAreRemovedAtTheNextReplacement) {
  fs::path file = folder / "save.txt";
  testing::writeBytes(file, "old");
  std::string ended = std::to_string(endedProcess());
  std::string living = std::to_string(::getppid());
  const std::string strays[] = {".save.txt." + ended + "-0.tmp", ".save.txt." + ended + "-17.tmp"};
  const std::string kept[] = {
      ".save.txt." + living + "-0.tmp",  // its writer may still be at work
      ".other.txt." + ended + "-0.tmp",  // another file's: cleared when that one is written
      ".save.txt." + ended + "-0.tmp~",  // not a name this writer makes
      ".save.txt.x" + ended + "-0.tmp",  //
      "save.txt." + ended + "-0.tmp",    //
  };
  for (const std::string& name : strays) testing::writeBytes(folder / name, "half");
  for (const std::string& name : kept) testing::writeBytes(folder / name, "keep");
  ASSERT_TRUE(replace(file, "new"));
  EXPECT_EQ(testing::readBytes(file), "new");
  for (const std::string& name : strays) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST_F(FileReplacementTest, AReplacementWrittenInPiecesIsSeenOnlyWhenCommitted) {
  fs::path file = folder / "download.bin";
  testing::writeBytes(file, "previous");
  {
    FileReplacement replacement;
    ASSERT_TRUE(replacement.begin(file.c_str()));
    ASSERT_TRUE(replacement.write("par", 3));
    ASSERT_TRUE(replacement.write("tial", 4));
    EXPECT_EQ(testing::readBytes(file), "previous");
    // Abandoned (here by leaving the scope): the old file stays, the temporary goes.
  }
  EXPECT_EQ(testing::readBytes(file), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  FileReplacement replacement;
  ASSERT_TRUE(replacement.begin((folder / "new.bin").c_str()));
  ASSERT_TRUE(replacement.write("whole", 5));
  EXPECT_FALSE(fs::exists(folder / "new.bin"));
  ASSERT_TRUE(replacement.commit());
  EXPECT_EQ(testing::readBytes(folder / "new.bin"), "whole");
  EXPECT_FALSE(replacement.begin((folder / "missing" / "x.bin").c_str()));
}

}  // namespace
}  // namespace kestrum::platform
