// A folder of the test's own, made the temporary folder ($TMPDIR) while the test runs, so that
// the runtime's error log and the files it unpacks are the test's alone. The old TMPDIR comes
// back afterwards, since the next test makes its folder under it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kestrum::testing {

class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The runtime's error log in the folder, or empty.
  std::string errorLog() const;

  std::filesystem::path folder;

 private:
  bool hadTmpdir_ = false;
  std::string oldTmpdir_;
};

}  // namespace kestrum::testing
