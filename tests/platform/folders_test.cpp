// Game file names on this system: backslashes separate folders, and a name that does not exist
// as written is found without regard to case, component by component.
#include "platform/folders.h"
#include "platform/file_access.h"
#include "support/whole_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kestrum::platform {
namespace {

class FileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("kestrum-names-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data" / "Maps");
    testing::writeBytes(root / "Data" / "Maps" / "Level1.MAP", "x");
    testing::writeBytes(root / "Data" / "readme.txt", "x");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::filesystem::path previous;
};

TEST_F(FileNameTest, ResolvesSeparatorsAndCase) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"Data/Maps/Level1.MAP", "Data/Maps/Level1.MAP"},
      {"Data\\Maps\\Level1.MAP", "Data/Maps/Level1.MAP"},
      {"data\\maps\\level1.map", "Data/Maps/Level1.MAP"},
      {"DATA/README.TXT", "Data/readme.txt"},
      {".\\data\\..\\DATA\\readme.txt", "./Data/../Data/readme.txt"},
      // A new file lands in the folder that exists, whatever case the game wrote it in.
      {"data\\new.txt", "Data/new.txt"},
      {"DATA\\MAPS\\Level2.map", "Data/Maps/Level2.map"},
      // Past the first component that exists in no case, the rest stays as written.
      {"data\\Missing\\new.txt", "Data/Missing/new.txt"},
      {"data/readme.txt/inner", "Data/readme.txt/inner"},
      {"nothing/here.txt", "nothing/here.txt"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveFileName(c.name), c.expected) << c.name;
}

TEST_F(FileNameTest, AbsoluteNamesKeepTheirRoot) {
  std::string written = (root / "data" / "MAPS" / "level1.map").string();
  EXPECT_EQ(resolveFileName(written.c_str()), (root / "Data/Maps/Level1.MAP").string());
  EXPECT_EQ(resolveFileName(nullptr), "");
}

TEST_F(FileNameTest, ExecutableAndCurrentFolder) {
  EXPECT_NE(executablePath().find("platform_tests"), std::string::npos);
  ASSERT_TRUE(setCurrentFolder((root / "Data").c_str()));
  EXPECT_EQ(currentFolder(), (root / "Data").string());
  EXPECT_FALSE(setCurrentFolder((root / "missing").c_str()));
  EXPECT_TRUE(unlinkFile("readme.txt"));
  EXPECT_FALSE(unlinkFile("readme.txt"));
}

}  // namespace
}  // namespace kestrum::platform
