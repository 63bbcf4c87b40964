// The stop reports a runtime error: exit status, standard error, and a debug run's error log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/runtime_error.h"
#include "engine/engine_commands.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/program_stop.h"
#include "support/temporary_folder.h"

namespace kestrum {
namespace {

using ProgramStopTest = testing::TemporaryFolderTest;

TEST_F(ProgramStopTest, RuntimeErrorEndsWithItsCodeAndTellsIt) {
  // The error code becomes the exit status, and "runtime error 9" must appear on standard error,
  // which EXPECT_EXIT matches as a regular expression.
  EXPECT_EXIT(failWithError(9), ::testing::ExitedWithCode(9), "runtime error 9");
}

TEST_F(ProgramStopTest, PlainEndExitsWithZero) {
  EXPECT_EXIT(endProgram(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgramStopTest, DebugRunWritesTheFiveLineReport) {
  auto run = [] {
    engine.debugMode = 1;
    reportLine(3, 12);
    failWithError(9);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(9), "");
  EXPECT_EQ(errorLog(), "-End On Line\r\n9\r\n11\r\n12\r\n3\r\n");
}

TEST_F(ProgramStopTest, ReportNumbersUseTwoSignificantDigits) {
  auto run = [] {
    engine.debugMode = 1;
    reportLine(1, 123);
    endProgram();
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  // With "%.2g", 123 prints as 1.2e+02, and so does the line before it, 122; a plain end reports
  // code 0.
  EXPECT_EQ(errorLog(), "-End On Line\r\n0\r\n1.2e+02\r\n1.2e+02\r\n1\r\n");
}

TEST_F(ProgramStopTest, NonDebugRunLeavesNoLog) {
  EXPECT_EXIT(failWithError(8), ::testing::ExitedWithCode(8), "runtime error 8");
  // Checked in the parent after the child has exited, in the fixture's folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "ErrorLog.txt"));
}

}  // namespace
}  // namespace kestrum
