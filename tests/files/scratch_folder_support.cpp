// The scratch folder fixture of the file tests.
#include "files/scratch_folder_support.h"

#include <unistd.h>

#include "files/file_channels.h"
#include "files/files_commands.h"
#include "files/key_value_store.h"
#include "files/line_file.h"

namespace kestrum::testing {

namespace fs = std::filesystem;

// Swaps in freshly built empty cache and store values instead of flushing them, then closes every
// channel number from 0 to kChannelCount - 1, so anything a test leaves open is dropped.
void forgetFileState() {
  lineFileCache() = LineFileCache{};
  keyValueStore() = KeyValueStore{};
  for (int channel = 0; channel < kChannelCount; ++channel) closeChannel(channel);
}

void ScratchFolderTest::SetUp() {
  // The process id, this counter and the test name keep folder names apart, e.g. the second test
  // of process 4321 gets kestrum-files-4321-1-<test name>.
  static int counter = 0;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = fs::temp_directory_path() / ("kestrum-files-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + "-" + info->name());
  // Clears any folder of the same name left by an earlier run, so the test starts empty.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Saved before the change of directory so TearDown can go back to it.
  previous = fs::current_path();
  fs::current_path(folder);
  forgetFileState();
}

void ScratchFolderTest::TearDown() {
  // State is forgotten before leaving the folder, and the error_code overload stops a failed
  // removal from throwing out of TearDown.
  forgetFileState();
  fs::current_path(previous);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace kestrum::testing
