// Helpers shared by the file tests: a scratch folder of the test's own that is the current
// directory while the test runs (whole files: support/whole_files.h).
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/whole_files.h"

namespace kestrum::testing {

// Makes a fresh empty folder the current directory; back to the old one, folder removed, at the
// end. Also empties the line-file cache, the key-value store and every channel around each test,
// so nothing a test leaves behind is written back when the test program exits.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path folder;
  std::filesystem::path previous;
};

// Forgets the line-file cache and the key-value store without writing them back.
void forgetFileState();

}  // namespace kestrum::testing
