// The screenshot key from outside: F12 pressed in a running game saves the frame as
// screenshot-<n>.png beside the program under the first free number, never over a file that
// is there; a game that reads F12 itself gets no screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx2d/image_files.h"
#include "support/game_child.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;

class ScreenshotGui : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kestrum_screenshot_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    // The game runs from a folder of its own, so that its screenshots land there.
    fs::copy_file(SCREENSHOT_GAME, folder / "game");
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs the game, presses F12 presses times once its window shows, and stops it. Returns the
  // game's exit status (124 when it did not stop).
  int play(int presses, const std::string& arguments) {
    std::string dir = folder.string();
    std::string script =
        "cd '" + dir + "' || exit 1; export TMPDIR='" + dir + "'; ./game '" + dir + "/stop' " +
        arguments +
        " >/dev/null 2>stderr.txt & game=$!; "
        "xdotool search --sync --name '^Screenshot$' windowfocus --sync; sleep 0.3; "
        "for n in $(seq 1 " +
        std::to_string(presses) +
        "); do xdotool keydown F12; sleep 0.1; xdotool keyup F12; sleep 0.4; done; "
        "touch stop; "
        "for i in $(seq 1 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done; "
        "kill -0 $game 2>/dev/null && { kill -9 $game; exit 124; }; wait $game";
    return testing::runCommand(script);
  }
  fs::path folder;
};

TEST_F(ScreenshotGui, F12SavesTheFrameBesideTheProgramUnderAFreeName) {
  testing::writeBytes(folder / "screenshot-1.png", "a player's own file");
  ASSERT_EQ(play(2, ""), 0) << testing::readBytes(folder / "stderr.txt");
  EXPECT_EQ(testing::readBytes(folder / "screenshot-1.png"), "a player's own file");
  for (const char* name : {"screenshot-2.png", "screenshot-3.png"}) {
    SCOPED_TRACE(name);
    ImageRecord shot;
    ASSERT_TRUE(readPng(shot, (folder / name).c_str(), kNoKeyColour));
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    const uint8_t* corner = &shot.pixels[(10 * 1024 + 10) * 4];
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 255) << "the green square is at the top left";
    const uint8_t* rest = &shot.pixels[(700 * 1024 + 500) * 4];
    EXPECT_EQ(rest[1], 0);
    EXPECT_EQ(rest[2], 0x40);
  }
  EXPECT_FALSE(fs::exists(folder / "screenshot-4.png")) << "one screenshot per press";
  EXPECT_NE(testing::readBytes(folder / "stderr.txt").find("screenshot saved as"),
            std::string::npos);
}

TEST_F(ScreenshotGui, AGameThatReadsF12TakesNoScreenshots) {
  ASSERT_EQ(play(1, "reads-f12"), 0) << testing::readBytes(folder / "stderr.txt");
  EXPECT_FALSE(fs::exists(folder / "screenshot-1.png"));
}

}  // namespace
}  // namespace kestrum
