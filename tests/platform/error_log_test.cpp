// The error log in the shared temporary folder: lines appended, and a link planted at its name
// never written through.
#include "platform/error_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum::platform {
namespace {

using ErrorLogTest = testing::TemporaryFolderTest;

TEST_F(ErrorLogTest, ALinkAtTheLogsNameIsNeverWrittenThrough) {
  std::filesystem::path victim = folder / "victim.txt";
  testing::writeBytes(victim, "keep");
  std::filesystem::create_symlink(victim, folder / "ErrorLog.txt");
  appendErrorLog("No DX_KB");
  EXPECT_EQ(testing::readBytes(victim), "keep");

  // Start-up removes the link itself, and the next line makes a log of its own.
  deleteErrorLog();
  appendErrorLog("No DX_KB");
  EXPECT_EQ(testing::readBytes(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "ErrorLog.txt"));
  EXPECT_EQ(errorLog(), "No DX_KB\r\n");
}

}  // namespace
}  // namespace kestrum::platform
