// What the 3D engine draws, read back from the screen: the axes' colours, a point landing where
// worldToScreen says and untextured whatever both texture units hold, the billboard and both
// forms of 3D text centred on their point, and the slot checks of the drawing commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/varizevu3d.h"
#include "renderer/opengl_varizevu.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;
constexpr int kYellow = 0x00FFFF;

std::string at(const Projected& p) {
  return " at " + std::to_string(p.x) + ", " + std::to_string(p.y);
}

void axesAndPoint() {
  startEngine3D();
  begin3D(1, 1000, 60);
  setCamera(60, 50, 100, 0, 0, 0);
  drawAxes(0, 0, 0);
  const struct {
    const char* name;
    double x, y, z;
    int colour;
  } shafts[] = {
      {"x axis red", 10, 0, 0, kRed},
      {"y axis green", 0, 10, 0, kGreen},
      {"z axis blue", 0, 0, 10, kBlue},
  };
  for (const auto& shaft : shafts) {
    Projected p = project(shaft.x, shaft.y, shaft.z);
    require(colourNear(static_cast<int>(p.x), static_cast<int>(p.y), 1, shaft.colour),
            std::string(shaft.name) + at(p));
  }
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  require(colour[0] == 0 && colour[1] == 0 && colour[2] == 1, "the colour is left blue");

  // Grey textures on both units would darken the point if either stayed on.
  loadSolidSprite("grey_a.bmp", 1, 0x404040);
  loadSolidSprite("grey_b.bmp", 2, 0x404040);
  clearScreen();
  setCamera(0, 0, 100, 0, 0, 0);
  setModelTextures(1, 2);
  Projected p = project(-30, 12, 5);
  drawPoint3D(-30, 12, 5, kYellow, 5);
  int px = static_cast<int>(p.x);
  int py = static_cast<int>(p.y);
  require(pixelAt(px, py) == kYellow, "the point, untextured: " + hex(pixelAt(px, py)) + at(p));
  require(pixelAt(px + 6, py) == 0 && pixelAt(px, py - 6) == 0, "a point of size 5");
  OpenGLVarizevu& renderer = *engine.renderer;
  require(renderer.boundSlot == 1 && renderer.boundSlotUnit1 == 2, "the binding is restored");
  renderer.gl.activeTexture(GL_TEXTURE1_ARB);
  bool unit1 = glIsEnabled(GL_TEXTURE_2D);
  renderer.gl.activeTexture(GL_TEXTURE0_ARB);
  require(unit1 && glIsEnabled(GL_TEXTURE_2D), "both units textured again");
  glGetFloatv(GL_CURRENT_COLOR, colour);
  require(colour[0] == 1 && colour[3] == 1 && !glIsEnabled(GL_POINT_SMOOTH) &&
              !glIsEnabled(GL_COLOR_MATERIAL),
          "the drawing alpha's colour, smoothing and colour material off");

  drawLine3D(-40, -20, 0, 40, -20, 0, kRed, 0);
  Projected middle = project(0, -20, 0);
  require(colourNear(static_cast<int>(middle.x), static_cast<int>(middle.y), 1, kRed),
          "the line" + at(middle));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  require(width == 1 && !glIsEnabled(GL_LINE_SMOOTH), "line width 1 and no smoothing after");

  // The point wrote its depth; clearDepth clears only that.
  GLfloat depth = 0;
  glReadPixels(px, 767 - py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  require(depth < 1.0f, "the point's depth");
  clearDepth();
  glReadPixels(px, 767 - py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  require(depth == 1.0f && pixelAt(px, py) == kYellow, "depth cleared, colour kept");
}

TEST(DrawingGui, AxesAndAPointLandWhereWorldToScreenSays) {
  EXPECT_EXIT(runGame("3D", axesAndPoint), ::testing::ExitedWithCode(0), "");
}

// A box of lit pixels centred horizontally on the point and standing on it.
void requireCentredOn(const LitBox& box, const Projected& p, const std::string& what) {
  require(!box.empty(), what + ": something is drawn");
  require(std::fabs(box.centreX() - p.x) <= 1.0 && std::fabs(box.bottom - p.y) <= 1.0,
          what + ": " + box.text() + at(p));
}

void billboardAndText() {
  startEngine3D();
  loadSolidSprite("white.bmp", 3, 0xFFFFFF, 16, 16);
  // A font whose every cell is a solid 8 x 8 square.
  std::string font = scratchPath("block_font.bmp");
  writeBmp(font, filledPicture(128, 64, 0xFFFFFF));
  require(loadFont(BasicString(font.c_str()), 1) == 1.0, "the block font loads");
  begin3D(1, 1000, 60);
  setCamera(0, 0, 100, 0, 0, 0);
  // One world unit at the origin's distance, in pixels.
  const double unit = project(1, 0, 0).x - project(0, 0, 0).x;

  // Culling of clockwise faces stays the game's after the billboard.
  setCulling(1);
  Projected p = project(-25, -15, 0);
  drawBillboard(3, -25, -15, 0, 1);
  LitBox box = litBox(0, 0, 512, 768);
  requireCentredOn(box, p, "billboard");
  require(std::fabs((box.right - box.left) - 8 * unit) <= 2.0, "8 units wide: " + box.text());
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  require(glIsEnabled(GL_CULL_FACE) && front == GL_CW, "culling as the game set it");

  clearScreen();
  p = project(20, 10, 0);
  printText3D(BasicString("ABCD"), 20, 10, 0, 0.5);
  box = litBox(512, 0, 512, 768);
  requireCentredOn(box, p, "camera-facing text");
  require(std::fabs((box.right - box.left) - 16 * unit) <= 2.0 &&
              std::fabs((box.bottom - box.top) - 4 * unit) <= 2.0,
          "four characters of 4 x 4 units: " + box.text());
  require(glIsEnabled(GL_CULL_FACE), "culling back on after the text");
  require(engine.renderer->boundSlot == -1, "the font's binding does not stay");

  clearScreen();
  p = project(20, -20, 0);
  printText3D(BasicString("ABCD"), 20, -20, 0, 0);
  box = litBox(0, 0, 1024, 768);
  requireCentredOn(box, p, "screen text");
  require(box.right - box.left == 32 && box.bottom - box.top == 8,
          "screen text at the font's pixel size: " + box.text());

  // The same screen text through a viewport away from the screen's edges.
  setViewport(300, 200, 400, 300);
  begin3D(1, 1000, 60);
  setCamera(0, 0, 100, 0, 0, 0);
  clearScreen();
  p = project(5, 5, 0);
  printText3D(BasicString("AB"), 5, 5, 0, 0);
  box = litBox(0, 0, 1024, 768);
  requireCentredOn(box, p, "screen text in a viewport");

  // A font number past the table draws nothing.
  clearScreen();
  engine.currentFont = 99;
  printText3D(BasicString("AB"), 5, 5, 0, 0);
  printText3D(BasicString("AB"), 5, 5, 0, 1);
  require(litBox(0, 0, 1024, 768).empty(), "no font 99");
}

TEST(DrawingGui, BillboardAndBothTextFormsAreCentredOnTheirPoint) {
  EXPECT_EXIT(runGame("3D", billboardAndText), ::testing::ExitedWithCode(0), "");
}

TEST(DrawingGui, SlotsAreCheckedLikeSpriteSlots) {
  const struct {
    const char* name;
    void (*body)();
    int code;
  } cases[] = {
      {"billboard 65536",
       [] {
         startEngine3D();
         drawBillboard(65536, 0, 0, 0, 1);
       },
       7},
      {"billboard -1",
       [] {
         startEngine3D();
         drawBillboard(-1, 0, 0, 0, 1);
       },
       7},
      {"model texture 70000",
       [] {
         startEngine3D();
         setModelTextures(0, 70000);
       },
       7},
      {"negative model textures bind none",
       [] {
         startEngine3D();
         setModelTextures(-5, -1e12);
         require(engine.renderer->boundSlot == -1 && engine.renderer->boundSlotUnit1 == -1,
                 "nothing bound");
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(runGame("3D", c.body), ::testing::ExitedWithCode(c.code), "");
  }
}

}  // namespace
}  // namespace kestrum
