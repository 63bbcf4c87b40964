// Every way a game creates a file by name: a new file in a folder that exists under another
// letter case lands inside that folder, never beside it and never lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "files/file_channels.h"
#include "files/files_commands.h"
#include "files/key_value_store.h"
#include "files/line_file.h"
#include "files/whole_files.h"
#include "support/scratch_folder.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

class GameFileNamesTest : public testing::ScratchFolderTest {};

TEST_F(GameFileNamesTest, NewFilesLandInTheFolderWhateverCaseTheGameWrote) {
  struct Case {
    const char* opener;
    const char* folderOnDisk;
    const char* fileOnDisk;
    std::string expected;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"channel", "data", "new.bin", "ab",
       [] {
         ASSERT_EQ(openChannel(0, "DATA\\new.bin", 0), 1.0);
         writeText(0, "ab");
         closeChannel(0);
       }},
      {"line file", "saves", "slot.txt", "level 3\r\n",
       [] {
         writeFileLine("SAVES\\slot.txt", 0, "level 3");
         ASSERT_TRUE(flushLineFile());
       }},
      {"key-value file", "config", "new.ini", "[Video]\r\nWidth=800\r\n",
       [] {
         openKeyValueFile("CONFIG\\new.ini");
         writeKeyValue("Video", "Width", "800");
         saveKeyValueFile();
       }},
      {"copy destination", "backup", "copy.txt", "source",
       [] { copyFile("source.txt", "Backup\\copy.txt"); }},
  };
  writeBytes(folder / "source.txt", "source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener);
    fs::create_directory(folder / c.folderOnDisk);
    c.write();
    EXPECT_EQ(readBytes(folder / c.folderOnDisk / c.fileOnDisk), c.expected);
  }
  // Nothing went beside the folders under a name holding a backslash or another case.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find('\\'), std::string::npos) << name;
    EXPECT_TRUE(entry.is_directory() || name == "source.txt") << name;
  }
}

}  // namespace
}  // namespace kestrum
