// Start-up under Xvfb: the window the game asked for, the old error log gone, the renderer's
// log line, the clocks; and whole programs (the frame demo) ending with exit status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/random_numbers.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/frame_presentation.h"
#include "frame/program_entry.h"
#include "platform/folders.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/whole_files.h"
#include "support/x11_client.h"

namespace kestrum {
namespace {

using testing::require;

void checkStartedState() {
  require(platform::windowText(engine.windowHandle) == "Quendalore", "caption is the title");
  int width = 0;
  int height = 0;
  platform::clientSize(engine.windowHandle, &width, &height);
  require(width == 1024 && height == 768, "client area 1024 x 768");
  // The X server's own view of the window, as another client sees it.
  std::string info =
      testing::commandOutput("xwininfo -id " + std::to_string(testing::mainWindowId()));
  require(info.find("Width: 1024") != std::string::npos, "xwininfo width: " + info);
  require(info.find("Height: 768") != std::string::npos, "xwininfo height: " + info);
  require(info.find("Map State: IsViewable") != std::string::npos, "window shown");

  // The stale log of an earlier run is gone; the renderer logged what it runs on.
  require(testing::readBytes(testing::errorLogPath()) == "OpenGL Software Emulation\r\n",
          "error log: " + testing::readBytes(testing::errorLogPath()));

  require(engine.renderer != nullptr && engine.renderer->screenWidth == 1024 &&
              engine.renderer->screenHeight == 768 && engine.renderer->fullScreen == 0,
          "renderer at screen size, windowed");
  require(engine.renderer->frameInterval > 16.66 && engine.renderer->frameInterval < 16.67,
          "60 frames per second");
  require(engine.renderer->gl.multiTexCoord2f != nullptr, "multitexture entry points fetched");
  require(engine.paused == 0 && engine.currentFont == 0, "not paused, font 0");
  require(platform::screenSaverHeldOff(), "screen saver held off");
  require(!platform::pointerShown(), "the game draws its own pointer");
  // The run timer counts from the end of start-up.
  require(getRunTime() >= 0.0 && getRunTime() < 100.0, "run time near 0");
  require(getFrameTime() >= 1.0, "frame time at least 1");
  std::string exe = platform::executablePath();
  require(platform::currentFolder() == exe.substr(0, exe.rfind('/')), "program folder current");
}

TEST(StartupGui, OpensTheTitledWindowAndStartsAFreshLog) {
  auto run = [] {
    testing::writeBytes(testing::errorLogPath(), "stale line\r\n");
    testing::runGame("Quendalore", checkStartedState);
  };
  // Headless, the software-rendering warning goes to standard error instead of a box.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "!!OpenGL Software Emulation!!");
}

TEST(StartupGui, CommandLineReachesTheGame) {
  auto run = [] {
    static char program[] = "game";
    static char first[] = "save game.dat";
    static char second[] = "-fast";
    static char* argv[] = {program, first, second, nullptr};
    programEntry(3, argv, "Quendalore", [] {
      require(std::string(getCommandLine().cString()) == "\"save game.dat\" -fast", "command line");
    });
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

void checkSeededFromEnvironment() {
  RandomState expected{};
  seedRandomState(expected, 4000000000u);
  require(std::memcmp(&expected, &randomState, sizeof expected) == 0,
          "generator seeded with KESTRUM_SEED");
}

TEST(StartupGui, SeedFromTheEnvironmentReplacesTheClock) {
  auto run = [] {
    setenv("KESTRUM_SEED", "4000000000", 1);
    testing::runGame("Quendalore", checkSeededFromEnvironment);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST(StartupGui, FrameDemoRunsAndEndsWithZero) {
  std::string demo = KESTRUM_FRAME_DEMO;
  EXPECT_EQ(testing::runCommand(demo + " 30 >/dev/null 2>&1"), 0);
}

TEST(StartupGui, SigtermEndsTheDemoWithZero) {
  // Start the demo for a long run, wait for its first frame, then ask it to end.
  std::string demo = KESTRUM_FRAME_DEMO;
  std::string script =
      "out=$(mktemp); " + demo +
      " 100000 >\"$out\" 2>/dev/null & pid=$!; "
      "for i in $(seq 200); do grep -q \"first frame\" \"$out\" && break; sleep 0.05; done; "
      "kill -TERM $pid; wait $pid; status=$?; rm -f \"$out\"; exit $status";
  EXPECT_EQ(testing::runCommand("bash -c '" + script + "'"), 0);
}

}  // namespace
}  // namespace kestrum
