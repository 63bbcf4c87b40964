// Quendalore end to end: the program runs under this test's Xvfb display with a fixed seed, a
// debug channel file and a picture file, and a key press from another X client ends it. Each
// run gets a temporary folder of its own, so its error log is its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "support/whole_files.h"

namespace {

struct GameRun {
  int status = -1;
  std::string debugText;
  std::string errorLog;
  kestrum::ImageRecord picture;
};

// Starts the game with seed, waits for its picture, presses keys until it ends.
GameRun runQuendalore(const std::string& seed) {
  char folderTemplate[] = "/tmp/quendalore_e2e_XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  EXPECT_NE(folder, nullptr);
  std::string dir = folder != nullptr ? folder : "/tmp";
  std::string picture = dir + "/grid.png";
  std::string debug = dir + "/debug.txt";
  std::string command = "cd '" + dir + "' && TMPDIR='" + dir + "' KESTRUM_SEED=" + seed +
                        " KESTRUM_DEBUG_OUTPUT='" + debug + "' KESTRUM_SCREENSHOT='" + picture +
                        "' '" + QUENDALORE +
                        "' >/dev/null 2>&1 & game=$!; "
                        "for i in $(seq 1 300); do [ -s '" +
                        picture +
                        "' ] && break; "
                        "kill -0 $game 2>/dev/null || break; sleep 0.1; done; "
                        "for i in $(seq 1 50); do kill -0 $game 2>/dev/null || break; "
                        "xdotool key space >/dev/null 2>&1; sleep 0.2; done; wait $game";
  GameRun run;
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.debugText = kestrum::testing::readBytes(debug);
  run.errorLog = kestrum::testing::readBytes(dir + "/ErrorLog.txt");
  EXPECT_TRUE(kestrum::readPng(run.picture, picture.c_str(), kestrum::kNoKeyColour))
      << "no picture at " << picture;
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

TEST(QuendaloreTest, SeededRunDrawsTheGridAndEndsOnAKey) {
  GameRun first = runQuendalore("4242");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.debugText,
            "TXbounds=30, 30\nTXcurrent_x=26; current_y=0\n"
            "TXbounds=30, 30\nTXcurrent_x=26; current_y=29\n");
  // The renderer's own line about software GL is the only one a plain run leaves.
  std::string log = first.errorLog;
  for (std::string line : {"OpenGL Software Emulation\r\n"}) {
    for (size_t at; (at = log.find(line)) != std::string::npos;) log.erase(at, line.size());
  }
  EXPECT_EQ(log, "");

  ASSERT_EQ(first.picture.width, 1024);
  ASSERT_EQ(first.picture.height, 768);
  int inkInside = 0;
  int inkOutside = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const uint8_t* p = &first.picture.pixels[(static_cast<size_t>(y) * 1024 + x) * 4];
      bool ink = p[0] > 0 || p[1] > 0 || p[2] > 0;
      if (!ink) continue;
      (x < 300 && y < 300 ? inkInside : inkOutside) += 1;
    }
  }
  EXPECT_GT(inkInside, 116 * 10);  // at least the frame of 116 border digits
  EXPECT_EQ(inkOutside, 0);

  GameRun second = runQuendalore("4242");
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(second.picture.pixels == first.picture.pixels) << "same seed, other picture";
  GameRun other = runQuendalore("4243");
  EXPECT_FALSE(other.picture.pixels == first.picture.pixels) << "the seed has no effect";
}

TEST(QuendaloreTest, StartupFailureSaysSoAndFails) {
  std::string command =
      std::string("DISPLAY=:4095 SDL_VIDEODRIVER=x11 '") + QUENDALORE + "' 2>&1 >/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  int raw = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_NE(WEXITSTATUS(raw), 0);
  EXPECT_NE(text.find("could not open its window"), std::string::npos) << text;
}

}  // namespace
