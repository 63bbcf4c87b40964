// A scratch folder of the test's own that is both the current directory and the temporary
// folder while the test runs, with the runtime's file state (line file, key-value store,
// channels) emptied around it, so that nothing a test leaves is written back at exit.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum::testing {

class ScratchFolderTest : public TemporaryFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path previous;
};

// Forgets the line-file cache and the key-value store without writing them back.
void forgetFileState();

}  // namespace kestrum::testing
