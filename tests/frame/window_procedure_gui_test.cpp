// The window procedure under Xvfb: the pause caption on focus loss and the hold in
// presentFrame, a debug run that never pauses, the orderly stop on the window manager's close
// message and on SIGTERM, and the placement table of the runtime's own windows.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "core/runtime_error.h"
#include "engine/engine_commands.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/frame_presentation.h"
#include "frame/program_stop.h"
#include "frame/window_procedure.h"
#include "platform/window.h"
#include "renderer/window_placements.h"
#include "support/game_child.h"
#include "support/whole_files.h"
#include "support/x11_client.h"

namespace kestrum {
namespace {

using testing::require;

// The pause state is checked through this title text, read from the main window by the platform
// layer.
std::string caption() { return platform::windowText(engine.windowHandle); }

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The main window must hold the focus before it is taken away, so the loss is a real change.
// pumpUntil dispatches messages so the window procedure sees each focus event.
void focusAwayAndBack() {
  uint64_t main = testing::mainWindowId();
  testing::focusWindow(main);
  require(testing::pumpUntil([] { return engine.paused == 0; }, 2000), "focused at start");
  require(caption() == "Walker", "plain caption: " + caption());

  // A window of a second X client takes the focus from the game. That is what sets engine.paused
  // to 1 and appends " <pause>" to the caption.
  testing::focusWindow(testing::createOtherClientWindow());
  require(testing::pumpUntil([] { return engine.paused == 1; }, 2000), "paused on focus loss");
  require(caption() == "Walker <pause>", "pause caption: " + caption());

  // The focus comes back half a second later, from outside; presentFrame holds until then.
  testing::runCommand("(sleep 0.5; xdotool windowfocus --sync " + std::to_string(main) +
                      ") >/dev/null 2>&1 &");
  // The focus returns after 0.5 s, so a hold of over 400 ms shows presentFrame waited for it
  // rather than returning at once. The gap of 100 ms absorbs the shell's timing.
  auto start = std::chrono::steady_clock::now();
  presentFrame();
  double held = msSince(start);
  require(held > 400.0, "presentFrame held while paused, " + std::to_string(held) + " ms");
  require(engine.paused == 0 && caption() == "Walker", "resumed: " + caption());
}

TEST(PauseGui, FocusLossPausesAndFocusBackResumes) {
  // The game runs in a death-test child, so the game's own exit cannot end the test runner. Any
  // exit code other than 0 fails the test.
  EXPECT_EXIT(testing::runGame("Walker", focusAwayAndBack), ::testing::ExitedWithCode(0), "");
}

void debugRunIgnoresFocus() {
  engine.debugMode = 1;
  testing::focusWindow(testing::mainWindowId());
  // The predicate is never true, so these calls only pump messages for 200 and 300 ms. That gives
  // the window procedure time to handle both focus changes.
  testing::pumpUntil([] { return false; }, 200);
  testing::focusWindow(testing::createOtherClientWindow());
  testing::pumpUntil([] { return false; }, 300);
  require(engine.paused == 0, "a debug run never pauses");
  require(caption() == "Walker", "caption unchanged: " + caption());
  presentFrame();  // a pause would hold here for good
}

TEST(PauseGui, DebugRunNeverPauses) {
  EXPECT_EXIT(testing::runGame("Walker", debugRunIgnoresFocus), ::testing::ExitedWithCode(0), "");
}

// Closing ends the process from inside the event dispatch of presentFrame: the loop below
// never finishes, and the debug run's report shows the stop ran its clean-up.
class CloseGui : public ::testing::Test {
 protected:
  // The previous run's log is removed so that reportLines reads only this run's report.
  void SetUp() override { std::remove(testing::errorLogPath().c_str()); }
  // Returns the log from the first "-End On Line" onwards, or the whole log when the marker is
  // absent, so a missing report still shows in the failure message.
  static std::string reportLines() {
    std::string log = testing::readBytes(testing::errorLogPath());
    size_t at = log.find("-End On Line");
    return at == std::string::npos ? log : log.substr(at);
  }
};

TEST_F(CloseGui, DeleteWindowMessageEndsWithZero) {
  auto run = [] {
    testing::runGame("Walker", [] {
      engine.debugMode = 1;
      reportLine(2, 40);
      testing::sendDeleteWindow(testing::mainWindowId());
      // The 600 frames give the event dispatch time to receive the close message. Reaching the
      // require after the loop means the process kept running.
      for (int frame = 0; frame < 600; ++frame) presentFrame();
      require(false, "still running after the close message");
    });
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  // The parent reads the file the child wrote before it exited. The report holds the exit code 0,
  // then -1, then the values given to reportLine in reverse order: 40, then 2.
  EXPECT_EQ(reportLines(), "-End On Line\r\n0\r\n-1\r\n40\r\n2\r\n");
}

TEST_F(CloseGui, SigtermEndsWithZero) {
  auto run = [] {
    testing::runGame("Walker", [] {
      engine.debugMode = 1;
      reportLine(1, 5);
      // raise delivers the signal to this process at once. The test expects it to lead to the same
      // orderly stop, exit code and report as the close message, not an abrupt end.
      std::raise(SIGTERM);
      for (int frame = 0; frame < 600; ++frame) presentFrame();
      require(false, "still running after SIGTERM");
    });
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(reportLines(), "-End On Line\r\n0\r\n-1\r\n5\r\n1\r\n");
}

TEST_F(CloseGui, RuntimeErrorInAGameEndsWithItsCode) {
  auto run = [] {
    testing::runGame("Walker", [] {
      engine.debugMode = 1;
      reportLine(3, 12);
      failWithError(9);
    });
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(9), "runtime error 9 on line 12");
  EXPECT_EQ(reportLines(), "-End On Line\r\n9\r\n11\r\n12\r\n3\r\n");
}

void placementsAndDialog() {
  restoreWindowPlacements();  // an empty table does nothing
  snapshotWindowPlacements();
  require(windowPlacementCount() == 1, "only the runtime's own shown window is recorded");
  platform::WindowPlacement before;
  platform::readPlacement(engine.windowHandle, &before);
  // The window is moved and resized away from its recorded place. Restoring must bring back the
  // recorded position and the 1024 x 768 size.
  platform::placeWindow(engine.windowHandle, before.x + 37, before.y + 11, 640, 480);
  restoreWindowPlacements();
  platform::WindowPlacement after;
  platform::readPlacement(engine.windowHandle, &after);
  require(after.x == before.x && after.y == before.y && after.width == 1024 && after.height == 768,
          "placement restored");

  // This call hides the window, so a snapshot taken afterwards finds no shown window to record.
  require(leaveScreenForDialog() == 1, "leaveScreenForDialog returns 1");
  platform::readPlacement(engine.windowHandle, &after);
  require(!after.shown, "window hidden for the dialog");
  snapshotWindowPlacements();
  require(windowPlacementCount() == 0, "a hidden window is not recorded");
}

TEST(PlacementGui, TableRecordsAndRestoresOwnWindows) {
  EXPECT_EXIT(testing::runGame("Walker", placementsAndDialog), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
