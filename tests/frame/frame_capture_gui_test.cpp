// Frame capture inside a running game: every Nth presented frame lands in the capture folder
// (made when missing) as frame-NNNNNN.png, named by the number the frame is presented under,
// holding exactly the picture that the swap shows, top row first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/frame_commands.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "support/game_child.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;

// Colours of the frames the game presents, 3 to 8 (start-up presents 1 and 2).
constexpr int32_t kFrameColours[] = {0x000010, 0x000020, 0x000030, 0x000040, 0x000050, 0x000060};

// Six frames, each filled with its own colour and given a 10 x 10 square of 0x0000FF at the top
// left, presented in turn; after start-up's two they are frames 3 to 8.
void presentColouredFrames() {
  for (int32_t colour : kFrameColours) {
    drawRect(0, 0, 1023, 767, colour);
    drawRect(0, 0, 9, 9, 0x0000FF);  // red, top left
    presentFrame();
  }
}

TEST(FrameCaptureGui, EveryNthFrameIsWrittenAsTheSwapShowsIt) {
  // mkdtemp replaces XXXXXX with a unique suffix and creates the folder.
  char name[] = "/tmp/kestrum_capture_XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  fs::path folder = name;
  // Two levels below the temporary folder and not yet there, so capture must create both.
  fs::path film = folder / "a" / "film";
  // The game runs in a death-test child with the capture settings, and must exit 0.
  EXPECT_EXIT(
      {
        setenv("KESTRUM_CAPTURE", film.c_str(), 1);
        setenv("KESTRUM_CAPTURE_EVERY", "2", 1);
        testing::runGame("Capture", presentColouredFrames);
      },
      ::testing::ExitedWithCode(0), "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(film)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Every 2nd of frames 1 to 8 gives 2, 4, 6 and 8, each number padded to six digits.
  EXPECT_EQ(names, (std::vector<std::string>{"frame-000002.png", "frame-000004.png",
                                             "frame-000006.png", "frame-000008.png"}));
  // Frame 2 comes from start-up, before any coloured frame, so only its name is checked.
  for (int frame : {4, 6, 8}) {
    SCOPED_TRACE(frame);
    ImageRecord picture;
    // "frame-00000" plus one digit gives six digits only for frames below 10, e.g.
    // frame-000004.png.
    std::string path = (film / ("frame-00000" + std::to_string(frame) + ".png")).string();
    ASSERT_TRUE(readPng(picture, path.c_str(), kNoKeyColour));
    ASSERT_EQ(picture.width, 1024);
    ASSERT_EQ(picture.height, 768);
    // Pixel (5, 5) at 4 bytes per pixel: (5 * 1024 + 5) * 4; red there, near the top, shows rows
    // are stored top first.
    const uint8_t* corner = &picture.pixels[(5 * 1024 + 5) * 4];
    EXPECT_EQ(corner[0], 255) << "the red square is at the top left";
    const uint8_t* below = &picture.pixels[(760 * 1024 + 5) * 4];
    // Row 760 holds the fill; frame 4 maps to kFrameColours[1], 0x000020, whose low byte 0x20 is
    // the first channel, just as 0x0000FF gives 255 in the corner.
    EXPECT_EQ(below[0], kFrameColours[frame - 3]) << "frame " << frame << "'s own colour";
  }
  fs::remove_all(folder);
}

// A regular file named blocker stands where the capture folder's parent would go; the message must
// reach standard error and the game must still exit 0.
TEST(FrameCaptureGui, SettingsThatCannotBeUsedAreToldAndTheGameRuns) {
  char name[] = "/tmp/kestrum_capture_XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  fs::path folder = name;
  std::ofstream(folder / "blocker") << "a file where the folder would go";
  EXPECT_EXIT(
      {
        setenv("KESTRUM_CAPTURE", (folder / "blocker" / "film").c_str(), 1);
        testing::runGame("Capture", presentColouredFrames);
      },
      ::testing::ExitedWithCode(0),
      "frames are not captured: the folder .*blocker/film cannot be made");
  // 0 for KESTRUM_CAPTURE_EVERY is rejected and capture falls back to every frame.
  EXPECT_EXIT(
      {
        setenv("KESTRUM_CAPTURE", (folder / "film").c_str(), 1);
        setenv("KESTRUM_CAPTURE_EVERY", "0", 1);
        testing::runGame("Capture", presentColouredFrames);
      },
      ::testing::ExitedWithCode(0),
      "KESTRUM_CAPTURE_EVERY=0 is not a whole number from 1 to 1000000000; every frame is "
      "captured");
  auto films = std::distance(fs::directory_iterator(folder / "film"), fs::directory_iterator());
  // Every frame, 1 to 8, was written.
  EXPECT_EQ(films, 8) << "start-up's two frames and the game's six";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrum
