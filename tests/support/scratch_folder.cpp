// The scratch folder fixture.
#include "support/scratch_folder.h"

#include "files/file_channels.h"
#include "files/files_commands.h"
#include "files/key_value_store.h"
#include "files/line_file.h"

namespace kestrum::testing {

namespace fs = std::filesystem;

void forgetFileState() {
  // Fresh objects are assigned over the cache and the store, so what they held is dropped without
  // being written.
  lineFileCache() = LineFileCache{};
  keyValueStore() = KeyValueStore{};
  for (int channel = 0; channel < kChannelCount; ++channel) closeChannel(channel);
}

void ScratchFolderTest::SetUp() {
  TemporaryFolderTest::SetUp();
  previous = fs::current_path();
  // The base SetUp must have made the folder before it can become the current directory.
  fs::current_path(folder);
  forgetFileState();
}

void ScratchFolderTest::TearDown() {
  // State is forgotten while still in the folder, and the old directory comes back before the base
  // removes the folder.
  forgetFileState();
  fs::current_path(previous);
  TemporaryFolderTest::TearDown();
}

}  // namespace kestrum::testing
