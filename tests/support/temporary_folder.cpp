// The temporary-folder fixture.
#include "support/temporary_folder.h"

#include <unistd.h>

#include <cstdlib>

#include "support/whole_files.h"

namespace kestrum::testing {

void TemporaryFolderTest::SetUp() {
  // The process id and this counter keep folder names apart, both across processes and across
  // tests in one process.
  static int counter = 0;
  const char* tmpdir = std::getenv("TMPDIR");
  hadTmpdir_ = tmpdir != nullptr;
  if (hadTmpdir_) oldTmpdir_ = tmpdir;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // temp_directory_path reads TMPDIR on POSIX, so the folder sits under the TMPDIR that the last
  // TearDown restored.
  folder =
      std::filesystem::temp_directory_path() / ("kestrum-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(counter++) + "-" + info->name());
  // Anything left under the same name by an earlier run is removed first.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ::setenv("TMPDIR", folder.c_str(), 1);
}

void TemporaryFolderTest::TearDown() {
  if (hadTmpdir_) {
    ::setenv("TMPDIR", oldTmpdir_.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of TearDown.
  std::filesystem::remove_all(folder, ignored);
}

// readBytes gives an empty string when there is no log.
std::string TemporaryFolderTest::errorLog() const { return readBytes(folder / "ErrorLog.txt"); }

}  // namespace kestrum::testing
