// debugPrint and debugBreak on the debug channel: the exact texts, and silence without one.
#include "frame/debug_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "frame/frame_commands.h"
#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

// Points KESTRUM_DEBUG_OUTPUT at a file in the temporary folder for each test and unsets it
// afterwards, so the setting never reaches other tests.
class DebugOutputTest : public testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because channel is built from folder.
    TemporaryFolderTest::SetUp();
    channel = folder / "channel.txt";
    setenv("KESTRUM_DEBUG_OUTPUT", channel.c_str(), 1);
  }
  void TearDown() override {
    // Unset before the base TearDown removes the folder.
    unsetenv("KESTRUM_DEBUG_OUTPUT");
    TemporaryFolderTest::TearDown();
  }
  std::filesystem::path channel;
};

TEST_F(DebugOutputTest, PrintSendsTextUnchangedWithoutLineEnd) {
  debugPrint(BasicString("bounds=3 7"));
  debugPrint(BasicString(""));
  debugPrint(BasicString("current_x=\r\n12"));
  // Each print writes "TX" then the text as given: the empty text leaves a bare "TX", and "\r\n"
  // passes through with no line end added.
  EXPECT_EQ(testing::readBytes(channel), "TXbounds=3 7TXTXcurrent_x=\r\n12");
}

TEST_F(DebugOutputTest, BreakSendsLowerCaseHexOfThe32BitValue) {
  struct Case {
    double number;
    const char* text;
  };
  // Fractions cut toward zero (3.9 gives 3, -2.9 gives -2, that is fffffffe), negatives wrap to
  // 32-bit two's complement, and zero prints as "0" with no padding.
  const Case cases[] = {{255, "BPff"},
                        {-1, "BPffffffff"},
                        {0, "BP0"},
                        {3.9, "BP3"},
                        {-2.9, "BPfffffffe"},
                        {2147483647, "BP7fffffff"},
                        {-2147483648.0, "BP80000000"}};
  std::string expected;
  for (const Case& c : cases) {
    debugBreak(c.number);
    expected += c.text;
  }
  EXPECT_EQ(testing::readBytes(channel), expected);
}

TEST_F(DebugOutputTest, OutOfRangeBreakNumbersDoNotMisbehave) {
  // 1e300 and NaN both come out as 0x80000000.
  debugBreak(1e300);
  debugBreak(std::nan(""));
  EXPECT_EQ(testing::readBytes(channel), "BP80000000BP80000000");
}

TEST_F(DebugOutputTest, ChannelOnStandardError) {
  // "-" sends the channel to standard error; 16 prints as the hex "10".
  setenv("KESTRUM_DEBUG_OUTPUT", "-", 1);
  ::testing::internal::CaptureStderr();
  debugPrint(BasicString("hello"));
  debugBreak(16);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TXhelloBP10");
}

TEST_F(DebugOutputTest, WithoutChannelNothingIsWrittenAnywhere) {
  unsetenv("KESTRUM_DEBUG_OUTPUT");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  debugPrint(BasicString("hello"));
  debugBreak(255);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // Not even an empty file was made in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // An empty name counts as unset, not as a file called "".
  setenv("KESTRUM_DEBUG_OUTPUT", "", 1);
  debugPrint(BasicString("hello"));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace kestrum
