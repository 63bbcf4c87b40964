// Playing games from recordings, as a game author's tests do: Quendalore recorded with a key
// typed by xdotool and replayed with the recorded seed shows the same film, byte for byte; a
// game that reads the mouse and a (virtual) joystick every frame reads the same in the replay
// as in the recorded run, and goes on with the devices once the replay has run out; a replay
// file that does not read is told once and the game runs with the devices.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/frame_commands.h"
#include "gfx2d/image_files.h"
#include "input/input_commands.h"
#include "platform/input_devices.h"
#include "support/game_child.h"
#include "support/whole_files.h"
#include "support/x11_client.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using testing::require;
using testing::xdotool;

// A folder of the test's own under /tmp, removed at the end.
class ReplayFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kestrum_replay_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string path(const std::string& name) const { return (folder / name).string(); }
  fs::path folder;
};

// The files of a folder by name, with their bytes.
std::vector<std::pair<std::string, std::string>> filesOf(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.emplace_back(entry.path().filename().string(), testing::readBytes(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

using ReplayGui = ReplayFolder;

TEST_F(ReplayGui, QuendaloreReplayShowsTheSameFilmByteForByte) {
  // Recorded: the seed fixed, the grid shown, then a key typed from another X client.
  std::string record =
      "cd '" + folder.string() + "' || exit 1; export TMPDIR='" + folder.string() +
      "'; KESTRUM_SEED=4242 KESTRUM_RECORD=run.rec KESTRUM_CAPTURE=recorded '" + QUENDALORE +
      "' >/dev/null 2>&1 & game=$!; "
      "for i in $(seq 1 300); do [ -s recorded/frame-000003.png ] && break; "
      "sleep 0.1; done; "
      "xdotool search --sync --name '^Quendalore$' windowfocus --sync; "
      "sleep 0.2; xdotool keydown space; sleep 0.1; xdotool keyup space; "
      "for i in $(seq 1 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; "
      "done; kill -0 $game 2>/dev/null && { kill -9 $game; exit 124; }; wait $game";
  ASSERT_EQ(testing::runCommand(record), 0) << "124: the key did not end the recorded run";
  std::string recording = testing::readBytes(path("run.rec"));
  EXPECT_EQ(recording.rfind("kestrum-input 1 1024 768 seed 4242 taps\n", 0), 0u) << recording;
  EXPECT_NE(recording.find(" key-down 57\n"), std::string::npos) << recording;

  // Replayed: no seed given, nobody at the keyboard; the recording ends the game.
  std::string replay = "cd '" + folder.string() + "' || exit 1; export TMPDIR='" + folder.string() +
                       "'; KESTRUM_REPLAY=run.rec KESTRUM_CAPTURE=replayed timeout 60 '" +
                       QUENDALORE + "' >/dev/null 2>&1";
  ASSERT_EQ(testing::runCommand(replay), 0) << "the replayed key did not end the game";

  auto recorded = filesOf(folder / "recorded");
  auto replayed = filesOf(folder / "replayed");
  ASSERT_GE(recorded.size(), 3u);
  ASSERT_EQ(replayed.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_EQ(replayed[i].first, recorded[i].first);
    EXPECT_TRUE(replayed[i].second == recorded[i].second) << recorded[i].first << " differs";
  }
  // The film shows the grid: digits in the top-left 300 x 300 pixels of frame 3.
  ImageRecord grid;
  ASSERT_TRUE(readPng(grid, path("replayed/frame-000003.png").c_str(), kNoKeyColour));
  ASSERT_EQ(grid.width, 1024);
  ASSERT_EQ(grid.height, 768);
  int ink = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) ink += grid.pixels[(static_cast<size_t>(y) * 1024 + x) * 4] > 0;
  }
  EXPECT_GT(ink, 1000);
}

// --- A game that reads the mouse and a joystick every frame ------------------------------------

// In the recorded run the game also drives the devices: the pointer and buttons through
// xdotool, the virtual joystick directly. Neither is a read, so both runs read alike.
void driveDevices(int frame) {
  std::string window = "--window " + std::to_string(testing::mainWindowId());
  switch (frame) {
    case 4:
      xdotool("mousemove " + window + " 100 120");
      break;
    case 8:
      xdotool("mousemove " + window + " 300 200");
      break;
    case 12:
      xdotool("mousedown 1");
      break;
    case 15:
      xdotool("mouseup 1");
      break;
    case 18:
      xdotool("click 4");
      break;
    case 21:
      xdotool("click 3");  // pressed and released at once: the latch shows it
      break;
    case 24:
      platform::setVirtualJoystickAxis(0, 0, 32767);
      platform::setVirtualJoystickButton(0, 3, true);
      break;
    case 28:
      platform::setVirtualJoystickAxis(0, 1, -16000);
      platform::setVirtualJoystickHat(0, 0, 2);  // right
      break;
    case 32:
      platform::setVirtualJoystickButton(0, 3, false);
      platform::setVirtualJoystickHat(0, 0, 0);
      platform::setVirtualJoystickAxis(0, 0, -8000);
      break;
    case 36:
      xdotool("mousemove_relative -- 15 -5");
      break;
    default:
      break;
  }
}

std::string readings(int frame) {
  double x = 0;
  double y = 0;
  double left = 0;
  double right = 0;
  getMouseState(x, y, left, right);
  char line[400];
  std::snprintf(line, sizeof line,
                "%d: at %g %g buttons %g %g | motion %g %g wheel %g buttons %g %g %g | sticks %g "
                "%s x %.6f y %.6f button %g pov %g %g\n",
                frame, x, y, left, right, mouseAxis(0), mouseAxis(1), mouseAxis(2), mouseAxis(3),
                mouseAxis(4), mouseAxis(5), joystickCount(), joystickName(0).cString(),
                joystickX(0), joystickY(0), joystickButton(0, 3), joystickPovX(0), joystickPovY(0));
  return line;
}

void playReadingInput() {
  bool drive = std::getenv("KESTRUM_TEST_DRIVE") != nullptr;
  int device = drive ? platform::attachVirtualJoystick("Replay Stick", 6, 8, 1) : -1;
  require(!drive || device >= 0, "a virtual joystick");
  std::string log;
  for (int frame = 1; frame <= 44; ++frame) {
    if (drive) driveDevices(frame);
    presentFrame();
    log += readings(frame);
  }
  testing::writeBytes(std::getenv("KESTRUM_TEST_LOG"), log);
}

TEST_F(ReplayGui, MouseAndJoystickReadingsRepeatInTheReplay) {
  EXPECT_EXIT(
      {
        setenv("KESTRUM_RECORD", path("input.rec").c_str(), 1);
        setenv("KESTRUM_TEST_LOG", path("recorded.txt").c_str(), 1);
        setenv("KESTRUM_TEST_DRIVE", "1", 1);
        testing::runGame("Replay", playReadingInput);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        setenv("KESTRUM_REPLAY", path("input.rec").c_str(), 1);
        setenv("KESTRUM_TEST_LOG", path("replayed.txt").c_str(), 1);
        testing::runGame("Replay", playReadingInput);
      },
      ::testing::ExitedWithCode(0), "");
  std::string recorded = testing::readBytes(path("recorded.txt"));
  std::string replayed = testing::readBytes(path("replayed.txt"));
  EXPECT_EQ(replayed, recorded);
  // The recorded run did see the devices move.
  for (const char* seen : {"at 300 200", "buttons 1 0 |", "wheel 1", "buttons 0 1 |",
                           "sticks 1 Replay Stick x 1.000000", "pov 1 0", "at 315 195"}) {
    EXPECT_NE(recorded.find(seen), std::string::npos) << seen << " never read:\n" << recorded;
  }
}

// A hand-written replay that puts the pointer at (40, 50) during start-up (frame 2, the
// loading screen) and ends in frame 7. The game starts in frame 3 and reads the mouse in
// frames 4, 5 and 6, then in 7 and later.
void readPointerPastTheReplay() {
  std::string window = "--window " + std::to_string(testing::mainWindowId());
  xdotool("mousemove " + window + " 600 500");
  testing::pumpFor(100);
  double x = 0;
  double y = 0;
  double left = 0;
  double right = 0;
  for (int frame = 4; frame <= 6; ++frame) {
    presentFrame();
    getMouseState(x, y, left, right);
    require(x == 40 && y == 50, "frame " + std::to_string(frame) + ": the replayed pointer, not " +
                                    std::to_string(x) + "," + std::to_string(y));
  }
  presentFrame();
  getMouseState(x, y, left, right);
  require(x == 600 && y == 500, "the real pointer once the replay ended");
  xdotool("mousemove " + window + " 200 210");
  require(testing::pumpUntil(
              [] {
                presentFrame();
                double px = 0;
                double py = 0;
                double l = 0;
                double r = 0;
                getMouseState(px, py, l, r);
                return px == 200 && py == 210;
              },
              2000),
          "the real pointer follows the device");
}

TEST_F(ReplayGui, AReplayThatRunsOutLeavesTheGameToTheDevices) {
  testing::writeBytes(path("short.rec"), "kestrum-input 1 1024 768\n2 1 pointer 40 50\n7 0 end\n");
  EXPECT_EXIT(
      {
        setenv("KESTRUM_REPLAY", path("short.rec").c_str(), 1);
        testing::runGame("Replay", readPointerPastTheReplay);
      },
      ::testing::ExitedWithCode(0),
      "the replay of .*short.rec has ended \\(frame 7\\); the game "
      "goes on with the devices");
}

TEST_F(ReplayGui, AFileThatDoesNotReadIsToldOnceAndTheGameRunsWithTheDevices) {
  testing::writeBytes(path("bad.rec"), "kestrum-input 1 1024 768\n1 0 key-down 30\n2 0 jump\n");
  // A real key press has to end Quendalore: the broken file must not keep the devices away.
  std::string run = "cd '" + folder.string() + "' || exit 1; export TMPDIR='" + folder.string() +
                    "'; KESTRUM_REPLAY=bad.rec KESTRUM_CAPTURE=film '" + QUENDALORE +
                    "' >/dev/null 2>stderr.txt & game=$!; "
                    "for i in $(seq 1 300); do [ -s film/frame-000003.png ] && break; sleep 0.1; "
                    "done; xdotool search --sync --name '^Quendalore$' windowfocus --sync; "
                    "for i in $(seq 1 50); do kill -0 $game 2>/dev/null || break; "
                    "xdotool keydown space; sleep 0.1; xdotool keyup space; sleep 0.1; done; "
                    "kill -0 $game 2>/dev/null && { kill -9 $game; exit 124; }; wait $game";
  EXPECT_EQ(testing::runCommand(run), 0);
  std::string told = testing::readBytes(path("stderr.txt"));
  std::string line =
      "Kestrum: the replay file bad.rec is not used: line 3: unknown event \"jump\". "
      "The game runs with the devices.\n";
  size_t at = told.find(line);
  EXPECT_NE(at, std::string::npos) << told;
  EXPECT_EQ(told.find("replay", at + line.size()), std::string::npos) << "told more than once";
}

}  // namespace
}  // namespace kestrum
