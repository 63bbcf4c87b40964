// A game's own start-up settings, from outside: the settings game runs as its own program under
// this test's display and reports what it got; the test looks at its window, takes the focus
// away while it runs (a debug run never pauses, so it finishes), and reads its debug report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_child.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

TEST(ProgramSettingsGui, DebugRunAt800x600And30FramesPerSecond) {
  char folderTemplate[] = "/tmp/kestrum_settings_XXXXXX";
  const char* made = mkdtemp(folderTemplate);
  ASSERT_NE(made, nullptr);
  std::string folder = made;
  std::string debug = folder + "/debug.txt";
  // The game waits for "go"; before creating it the script reads the window's size and moves
  // the focus to a window of another client (xmessage), which would pause a plain run.
  std::string script =
      "cd '" + folder + "' && TMPDIR='" + folder + "' KESTRUM_DEBUG_OUTPUT='" + debug + "' '" +
      SETTINGS_GAME + "' '" + folder + "/go' >/dev/null 2>&1 & game=$!; " +
      "for i in $(seq 1 200); do grep -q TXready '" + debug +
      "' 2>/dev/null && break; sleep 0.05; done; "
      "xwininfo -name Settings | grep -E 'Width|Height' > '" +
      folder +
      "/geometry.txt'; "
      "xmessage -geometry +0+0 away & other=$!; sleep 0.5; "
      "xdotool search --sync --name '^xmessage$' windowfocus --sync >/dev/null 2>&1; "
      "sleep 0.3; touch '" +
      folder +
      "/go'; "
      "for i in $(seq 1 200); do kill -0 $game 2>/dev/null || break; sleep 0.05; done; "
      "kill $other 2>/dev/null; kill -0 $game 2>/dev/null && { kill -9 $game; exit 124; }; "
      "wait $game";
  int status = testing::runCommand(script);
  std::string geometry = testing::readBytes(folder + "/geometry.txt");
  std::string debugText = testing::readBytes(debug);
  std::string log = testing::readBytes(folder + "/ErrorLog.txt");
  std::filesystem::remove_all(folder);

  EXPECT_EQ(status, 0) << "124: the game paused when it lost the focus";
  EXPECT_NE(geometry.find("Width: 800"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Height: 600"), std::string::npos) << geometry;
  EXPECT_EQ(debugText, "TXscreen=800x600TX30 frames took a secondTXreadyTXdone");
  // The debug report of the stop: the code, the line before the error line, the current line
  // and module, each as "%.2g".
  EXPECT_NE(log.find("-End On Line\r\n0\r\n41\r\n42\r\n3\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace kestrum
