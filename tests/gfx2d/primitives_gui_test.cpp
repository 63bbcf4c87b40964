// The 2D primitives on a real GL context: which pixels points, lines and rectangles cover, the
// colours each alpha mode leaves, the key colour, getPixel, and polygons with and without a
// texture (including the buffer's growth).
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_slots.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

// Colours are 0xBBGGRR, with red in the low byte as near() reads it. That is why kRed is 0x0000FF
// and kBlue is 0xFF0000.
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kKey = 0x8000FF;

std::string at(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); }

// The second call to pixelAt only puts the actual colour, in hex, into the failure message.
void expectPixel(int x, int y, int32_t colour, const std::string& what) {
  require(pixelAt(x, y) == colour, what + ": " + hex(pixelAt(x, y)) + at(x, y));
}

// Exactly the pixels (x, y) with left <= x <= right and top <= y <= bottom are lit within the
// rectangle one pixel larger on each side.
void expectLitBox(int left, int top, int right, int bottom, const std::string& what) {
  // The scan starts one pixel outside each side of the box. A shape drawn one pixel too large
  // therefore fails as "lit" on that border ring.
  for (int y = top - 1; y <= bottom + 1; ++y) {
    for (int x = left - 1; x <= right + 1; ++x) {
      bool inside = x >= left && x <= right && y >= top && y <= bottom;
      require((pixelAt(x, y) != 0) == inside, what + (inside ? ": unlit" : ": lit") + at(x, y));
    }
  }
}

// Nothing clears the screen between these shapes. Each one is placed at least two pixels away from
// all earlier ones, or expectLitBox would count their pixels on its border ring.
void shapes() {
  struct Rect {
    const char* what;
    double x1, y1, x2, y2;
    int left, top, right, bottom;
  };
  // Each case gives the corners as passed and the box expected. Both corners are lit, so 10 to 19
  // lights ten pixels. "corners reversed" passes (49,49) to (40,40) and still expects 40..49 on
  // both axes, so the order of the corners must not matter.
  const Rect rects[] = {
      {"corners in order", 10, 10, 19, 19, 10, 10, 19, 19},
      {"corners reversed", 49, 49, 40, 40, 40, 40, 49, 49},
      {"one pixel", 70, 70, 70, 70, 70, 70, 70, 70},
      {"one pixel wide", 90, 10, 90, 19, 90, 10, 90, 19},
      {"one pixel high", 110, 15, 119, 15, 110, 15, 119, 15},
  };
  for (const Rect& r : rects) {
    drawRect(r.x1, r.y1, r.x2, r.y2, kWhite);
    expectLitBox(r.left, r.top, r.right, r.bottom, r.what);
  }
  // A line whose two ends are the same point still lights that one pixel.
  drawLine(200, 10, 200, 10, kWhite);
  expectLitBox(200, 10, 200, 10, "line of one point");
  drawLine(220, 10, 229, 10, kWhite);
  expectLitBox(220, 10, 229, 10, "horizontal line with its last pixel");
  // Drawn from y 19 up to y 10, the line must cover the same ten pixels as a line drawn downward.
  drawLine(240, 19, 240, 10, kWhite);
  expectLitBox(240, 10, 240, 19, "vertical line drawn upward");
  drawPoint(260, 10, 0x123456);
  expectPixel(260, 10, 0x123456, "getPixel of a point");
  expectLitBox(260, 10, 260, 10, "a point is one pixel");
  // Coordinates far off the screen read as 0.0 rather than failing.
  require(getPixel(-5, 4000) == 0.0, "outside the screen reads 0");

  // Primitives leave texturing as it was: a sprite drawn after them is textured.
  testing::Picture block = testing::filledPicture(4, 4, kBlue);
  testing::writeBmp(scratchPath("block.bmp"), block);
  require(loadSprite(BasicString(scratchPath("block.bmp").c_str()), 1) == 1.0, "sprite");
  // The sprite is drawn once before the red rectangle and once after it. Pixel (311,11) lies
  // inside the second copy, at 310..313, so it is blue only if drawRect left texturing as it found
  // it.
  drawSprite(1, 300, 10);
  drawRect(300, 20, 303, 23, kRed);
  drawSprite(1, 310, 10);
  expectPixel(311, 11, kBlue, "sprite after a rectangle");
  testing::saveBackBuffer("shapes.png");
}

TEST(PrimitivesGui, PixelsCoveredByShapes) {
  EXPECT_EXIT(runGame("2D", shapes), ::testing::ExitedWithCode(0), "");
}

// Compares each channel of a 0xBBGGRR colour with a tolerance of 1, because blending rounds: 255 *
// 0.5 may land on 127 or on 128.
bool near(int32_t colour, int red, int green, int blue) {
  int channels[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
  int expected[3] = {red, green, blue};
  for (int k = 0; k < 3; ++k) {
    if (std::abs(channels[k] - expected[k]) > 1) return false;
  }
  return true;
}

// Each case first draws an opaque 10 x 10 square, then a second square over it in the case's mode,
// and reads the centre. The squares step 20 pixels to the right, so the cases never overlap.
void alphaModes() {
  struct Case {
    const char* what;
    double mode;
    int32_t under;   // drawn first, blending off
    int32_t colour;  // then drawn in the mode
    int red, green, blue;
  };
  // Worked values: at -0.5, white is scaled to 127 with alpha 0.5, then blended over black to
  // about 63. Black at -0.5 over white leaves about 128. At 0.5 the halved white is added to red
  // 100, giving 227 and 127. Mode -3 covers fully, as -1 would. The key colour draws as itself
  // with blending off, but under -1 its alpha of 0 lets the red 100 below show through.
  const Case cases[] = {
      {"mode 0: full colour", 0, 0, kWhite, 255, 255, 255},
      {"-0.5: half of a half-grey over black", -0.5, 0, kWhite, 63, 63, 63},
      {"-0.5 over white", -0.5, kWhite, 0, 128, 128, 128},
      {"0.5: adds half the colour", 0.5, 0x000064, kWhite, 227, 127, 127},
      {"-3 is -1", -3, 0x000064, kWhite, 255, 255, 255},
      {"key colour with blending off", 0, 0, kKey, 255, 0, 128},
      {"key colour under -1 is invisible", -1, 0x000064, kKey, 100, 0, 0},
  };
  int x = 0;
  for (const Case& c : cases) {
    // Mode 0 turns blending off, so the under square replaces whatever lies beneath it.
    setAlphaMode(0);
    drawRect(x, 0, x + 9, 9, c.under);
    setAlphaMode(c.mode);
    drawRect(x, 0, x + 9, 9, c.colour);
    require(near(pixelAt(x + 5, 5), c.red, c.green, c.blue),
            std::string(c.what) + ": " + hex(pixelAt(x + 5, 5)));
    x += 20;
  }
  // After the loop, mode -0.5 must store 0.5 as the drawing alpha and turn GL blending on.
  setAlphaMode(-0.5);
  require(engine.renderer->drawingAlpha == 0.5f && glIsEnabled(GL_BLEND), "-0.5 blends");
  GLfloat current[4];
  // The GL current colour must carry the drawing alpha in both its red and its alpha component.
  glGetFloatv(GL_CURRENT_COLOR, current);
  require(current[0] == 0.5f && current[3] == 0.5f, "current colour is the drawing alpha");
  setAlphaMode(0);
  require(!glIsEnabled(GL_BLEND) && engine.renderer->drawingAlpha == 1.0f, "0 stops blending");
}

TEST(PrimitivesGui, AlphaModesAndTheKeyColour) {
  EXPECT_EXIT(runGame("2D", alphaModes), ::testing::ExitedWithCode(0), "");
}

void polygons() {
  // A nine-sided fan around (100, 100), clockwise on the screen (counter-clockwise for GL,
  // whose y runs upward), so that it faces the viewer.
  beginPolygon(-1);
  // beginPolygon(-1) starts an untextured polygon with room for eight vertices.
  require(polygonBuffer().vertices.size() == 8, "first polygon: room for 8");
  addPolygonVertex(100, 100, 0, 0, kRed);
  const int ring[][2] = {{60, 100},  {70, 70},   {100, 60},  {130, 70},
                         {140, 100}, {130, 130}, {100, 140}, {70, 130}};
  // Ring points 7 down to 1 follow the centre, so the fan runs (100,100), (70,130), (100,140) and
  // on to (70,70). These eight vertices still fit.
  for (int k = 7; k >= 1; --k) addPolygonVertex(ring[k][0], ring[k][1], 0, 0, kRed);
  require(polygonBuffer().vertices.size() == 8, "eight vertices fit");
  // The ninth vertex, (60,100), does not fit in eight, so the buffer grows by 128 to 136.
  addPolygonVertex(ring[0][0], ring[0][1], 0, 0, kRed);
  require(polygonBuffer().vertices.size() == 136, "the 9th vertex grows the buffer to 136");
  endPolygon();
  expectPixel(100, 100, kRed, "inside the fan");
  // (75,90) lies in the last triangle, formed by the centre, (70,70) and (60,100). That triangle
  // exists only if the ninth vertex was drawn.
  expectPixel(75, 90, kRed, "inside the triangle of the 9th vertex");
  // (68,112) lies between (60,100) and (70,130). No triangle joins ring[0] back to ring[7], so
  // this pixel stays black.
  expectPixel(68, 112, 0, "the fan is not closed");
  expectPixel(55, 100, 0, "outside the fan");

  // Texel coordinates count from the image's top-left corner.
  testing::Picture halves = testing::filledPicture(32, 32, kRed);
  // Image rows 16 to 31 become blue, and rows 0 to 15 stay red.
  for (int y = 16; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) halves.set(x, y, kBlue);
  }
  testing::writeBmp(scratchPath("halves.bmp"), halves);
  require(loadSprite(BasicString(scratchPath("halves.bmp").c_str()), 2) == 1.0, "sprite");
  beginPolygon(2);
  // Texel (0,32) goes to the bottom-left corner (300,300), and texel v 0 goes to the top edge at y
  // 268. Image row 0, which is red, therefore shows at the top of the screen.
  addPolygonVertex(300, 300, 0, 32, kWhite);
  addPolygonVertex(332, 300, 32, 32, kWhite);
  addPolygonVertex(332, 268, 32, 0, kWhite);
  addPolygonVertex(300, 268, 0, 0, kWhite);
  endPolygon();
  expectPixel(316, 272, kRed, "textured polygon: top half");
  expectPixel(316, 296, kBlue, "textured polygon: bottom half");
  testing::saveBackBuffer("polygons.png");
}

TEST(PrimitivesGui, PolygonFansAndTheirBuffer) {
  EXPECT_EXIT(runGame("2D", polygons), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
