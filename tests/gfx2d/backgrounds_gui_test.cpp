// Background images on a real GL context: tiling a picture, drawing it at once and at the
// start of every later frame, grabbing the screen as the background, clearing it, the fade-in
// and pictures the tile record cannot hold.
#include <gtest/gtest.h>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/frame_presentation.h"
#include "gfx2d/backgrounds.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/primitives.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kYellow = 0x00FFFF;

void expectPixel(int x, int y, int32_t colour, const std::string& what) {
  require(pixelAt(x, y) == colour,
          what + ": " + hex(pixelAt(x, y)) + " at " + std::to_string(x) + "," + std::to_string(y));
}

double loadPicture(const std::string& name) {
  return loadBackgroundImage(BasicString(scratchPath(name).c_str()));
}

// 1024 x 768 in four colours whose borders lie off the 512-pixel tile borders.
Picture quadrants() {
  Picture picture = filledPicture(1024, 768, kRed);
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      bool right = x >= 600;
      bool lower = y >= 600;
      picture.set(x, y, right ? (lower ? kYellow : kGreen) : (lower ? kBlue : kRed));
    }
  }
  return picture;
}

void tiledPictures() {
  OpenGLVarizevu& renderer = *engine.renderer;
  testing::writeBmp(scratchPath("quadrants.bmp"), quadrants());
  require(loadPicture("quadrants.bmp") == 1.0, "picture loads");
  const BackgroundImage& background = renderer.backgrounds[0];
  require(background.columns == 2 && background.rows == 2, "2 x 2 tiles");
  require(background.tileImageWidths[1] == 512 && background.tileTextureHeights[64 + 1] == 512,
          "tiles of 512");
  struct Spot {
    int x, y;
    int32_t colour;
  };
  const Spot spots[] = {{0, 0, kRed},     {511, 511, kRed},     {512, 512, kRed},
                        {599, 10, kRed},  {600, 10, kGreen},    {1023, 0, kGreen},
                        {10, 767, kBlue}, {1023, 767, kYellow}, {700, 700, kYellow}};
  expectPixel(0, 0, kRed, "drawn at once");
  presentFrame();
  for (const Spot& spot : spots) expectPixel(spot.x, spot.y, spot.colour, "next frame");
  testing::saveBackBuffer("background.png");

  // A small picture: one tile, transparent (black) beyond the picture.
  testing::writeBmp(scratchPath("small.bmp"), filledPicture(100, 100, kGreen));
  require(loadPicture("small.bmp") == 1.0, "small picture");
  require(background.columns == 1 && background.rows == 1, "one tile");
  presentFrame();
  expectPixel(99, 99, kGreen, "small picture");
  expectPixel(110, 99, 0, "beyond the small picture");

  clearScreen();
  presentFrame();
  expectPixel(50, 50, 0, "clearScreen removes the background");

  drawRect(10, 10, 19, 19, kBlue);
  grabBackgroundImage();
  presentFrame();
  presentFrame();
  expectPixel(15, 15, kBlue, "the grabbed screen starts every frame");
  expectPixel(25, 15, 0, "and only what was on it");

  require(loadPicture("missing.bmp") == 0.0, "a missing picture");
  require(background.columns == 0 && pixelAt(15, 15) == 0, "no background, screen cleared");

  // Wider than 64 tiles of 512: refused instead of written past the tile record.
  testing::writeBmp(scratchPath("too_wide.bmp"), filledPicture(64 * 512 + 1, 1, kGreen));
  require(loadPicture("too_wide.bmp") == 0.0, "a picture of 65 tiles is refused");
}

TEST(BackgroundsGui, TiledPicturesGrabAndClear) {
  EXPECT_EXIT(runGame("2D", tiledPictures), ::testing::ExitedWithCode(0), "");
}

void fadeIn() {
  testing::writeBmp(scratchPath("green.bmp"), filledPicture(64, 64, kGreen));
  drawRect(0, 0, 99, 99, kBlue);
  double start = currentTimeMs();
  require(fadeInBackgroundImage(BasicString(scratchPath("green.bmp").c_str())) == 1.0,
          "fade-in answers the final load");
  double elapsed = currentTimeMs() - start;
  // The loop ends on the clock at 1.5 s; then one more frame shows the whole picture.
  require(elapsed >= 1450.0 && elapsed < 1800.0, "fade-in took " + std::to_string(elapsed));
  require(engine.renderer->backgrounds[0].columns == 1, "the picture is the background");
  require(engine.renderer->backgrounds[1].columns == 0, "the incoming picture is freed");
  presentFrame();
  expectPixel(10, 10, kGreen, "the faded-in picture starts the next frame");
  expectPixel(80, 80, 0, "the old screen is gone");

  start = currentTimeMs();
  require(fadeInBackgroundImage(BasicString(scratchPath("missing.bmp").c_str())) == 0.0,
          "missing picture");
  require(currentTimeMs() - start < 500.0, "nothing is faded for a missing picture");
  require(engine.renderer->backgrounds[0].columns == 1, "and the background stays");
}

TEST(BackgroundsGui, FadeIn) {
  EXPECT_EXIT(runGame("2D", fadeIn), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
