// Lights, fog and sphere mapping read back from the screen: point, spot and directional lights
// against the fixed-function lighting equation, the headlight against a directional light along
// the view, the last light off switching lighting off, linear fog with the near and far planes
// or a range of its own, exponential fog, sphere mapping, and the markers of a debug run. Run
// with the driver's extensions and with multitexturing hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/scene_models_support.h"
#include "gfx3d/varizevu3d.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int kModel = 9;
constexpr int kWhite = 0xFFFFFF;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;

void startScene(double farPlane = 1000) {
  startEngine3D();
  begin3D(1, farPlane, 60);
  setCamera(0, 0, 100, 0, 0, 0);
  freshFrame();
}

// --- Lights --------------------------------------------------------------------------------

// GL's lighting of a white surface facing +z at (x, y, 0): the global ambient 0.2 on a white
// ambient material, plus the light's diffuse part times N.L inside a spot's cone.
struct Light {
  double position[3];
  double direction[3];
  double spot;
};

int expectedGrey(const Light& light, double diffuse, double x, double y) {
  double l[3];
  if (light.spot == 180) {
    for (int a = 0; a < 3; ++a) l[a] = -light.direction[a];
  } else {
    l[0] = light.position[0] - x;
    l[1] = light.position[1] - y;
    l[2] = light.position[2];
  }
  double length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  double facing = std::max(0.0, l[2] / length);
  if (light.spot <= 90) {
    double d[3] = {light.direction[0], light.direction[1], light.direction[2]};
    double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double cosine = -(l[0] * d[0] + l[1] * d[1] + l[2] * d[2]) / (length * dl);
    if (cosine < std::cos(light.spot * 3.14159265358979 / 180)) facing = 0;
  }
  double value = std::min(1.0, 0.2 + diffuse * facing);
  return static_cast<int>(std::lround(value * 255));
}

void lightsAgainstTheEquation() {
  startScene();
  // A plane of 32 x 32 cells, so that per-vertex lighting is sampled at its vertices.
  putModel(kModel, {tiledSquare(0, 0, 0, 32, 32)});
  const int colour = 0x606060;
  const double diffuse = 0x60 / 255.0;
  const struct {
    const char* name;
    Light light;
  } lights[] = {
      {"point light", {{0, 0, 30}, {0, 0, 0}, 100}},
      {"spot light", {{0, 0, 30}, {0, 0, -1}, 20}},
      {"directional light", {{0, 0, 0}, {1, 0, -1}, 180}},
  };
  const double samples[][2] = {{0, 0}, {20, 0}, {4, 0}, {-10, 14}, {-24, -24}};
  for (const auto& c : lights) {
    begin3D(1, 1000, 60);
    setCamera(0, 0, 100, 0, 0, 0);
    freshFrame();
    const Light& l = c.light;
    setLight(3, colour, l.position[0], l.position[1], l.position[2], l.direction[0], l.direction[1],
             l.direction[2], l.spot);
    drawModelFrame(kModel, 0);
    for (const auto& sample : samples) {
      Projected p = project(sample[0], sample[1], 0);
      int32_t pixel = pixelAt(p.column(), p.row());
      int grey = expectedGrey(l, diffuse, sample[0], sample[1]);
      require(closeColours(pixel, grey * 0x010101, 2),
              std::string(c.name) + " at " + std::to_string(sample[0]) + ", " +
                  std::to_string(sample[1]) + ": " + hex(pixel) + ", expected " +
                  hex(grey * 0x010101));
    }
    setLight(3, 0, 0, 0, 0, 0, 0, 0, 0);
  }

  // Switching lights off: lighting stays on while any light the frame set is on.
  begin3D(1, 1000, 60);
  setCamera(0, 0, 100, 0, 0, 0);
  setLight(0, colour, 0, 0, 50, 0, 0, 0, 100);
  setLight(2, colour, 0, 0, 50, 0, 0, 0, 100);
  setLight(2, colour, 0, 0, 0, 0, 0, 0, 0);
  require(glIsEnabled(GL_LIGHTING) && !glIsEnabled(GL_LIGHT2) && engine.engine3D->lightMask == 1,
          "light 2 off, lighting on");
  setLight(8, colour, 0, 0, 0, 0, 0, 0, 0);
  require(!glIsEnabled(GL_LIGHTING) && engine.engine3D->lightMask == 0,
          "light 8 is light 0: the last one off switches lighting off");
  freshFrame();
  drawModelFrame(kModel, 0);
  Projected centre = project(0, 0, 0);
  require(pixelAt(centre.column(), centre.row()) == kWhite, "unlit: white");
}

TEST(LightsFogGui, LightsFollowTheLightingEquation) {
  EXPECT_EXIT(runGame("3D", lightsAgainstTheEquation), ::testing::ExitedWithCode(0), "");
}

TEST(LightsFogGui, LightsFollowTheLightingEquationWithoutMultitexturing) {
  EXPECT_EXIT(runGameWithoutMultitexture(lightsAgainstTheEquation), ::testing::ExitedWithCode(0),
              "");
}

// The ball seen from an oblique camera under one light.
Picture litBall(void (*light)()) {
  begin3D(1, 1000, 60);
  setCamera(60, 40, 80, 0, 0, 0);
  freshFrame();
  light();
  drawModelFrame(kModel, 0);
  return readBackBuffer(312, 184, 400, 400);
}

void headlight() {
  startScene();
  putModel(kModel, {ball(0, 0, 0, 20, 24)}, 0.25f);
  Picture head = litBall([] { setHeadlight(1, 0xC0C0C0); });
  Picture alongView = litBall([] { setLight(1, 0xC0C0C0, 0, 0, 0, -60, -40, -80, 180); });
  Picture noPlace = litBall([] { setLight(1, 0xC0C0C0, 0, 0, 0, 0, 0, 0, 180); });
  PictureDifference difference = comparePictures(alongView, head, 1);
  require(difference.same(), "a directional light along the view: " + difference.describe());
  require(comparePictures(noPlace, head).same(), "setLight with no position or direction");
  // The ball is shaded: its rim is darker than its middle.
  Channels middle = channelsOf(head.colourAt(200, 200));
  Channels rim = channelsOf(head.colourAt(200, 200 - 95));
  require(middle.red > rim.red + 40,
          "shaded: " + hex(head.colourAt(200, 200)) + " and " + hex(head.colourAt(200, 105)));
}

TEST(LightsFogGui, TheHeadlightShinesAlongTheView) {
  EXPECT_EXIT(runGame("3D", headlight), ::testing::ExitedWithCode(0), "");
}

void debugMarkers() {
  startScene();
  engine.debugMode = 1;
  setLight(1, 0x808080, -20, 10, 0, 0, 0, -1, 30);
  Projected marker = project(-20, 10, 0);
  require(colourNear(marker.column(), marker.row(), 2, 0x80C8FF), "the light's marker");
  Projected along = project(-20, 10, -200);
  require(colourNear(along.column(), along.row(), 2, 0x6CAAE1), "the spot's direction");
  require(glIsEnabled(GL_LIGHTING), "lighting still on after the markers");
  freshFrame();
  setHeadlight(2, 0x808080);
  require(litBox(0, 0, 1024, 768).empty(), "a headlight has no marker");
  engine.debugMode = 0;
  setLight(1, 0x808080, -20, 10, 0, 0, 0, -1, 30);
  require(litBox(0, 0, 1024, 768).empty(), "no markers outside a debug run");
}

TEST(LightsFogGui, ADebugRunMarksPointAndSpotLights) {
  EXPECT_EXIT(runGame("3D", debugMarkers), ::testing::ExitedWithCode(0), "");
}

// --- Fog -----------------------------------------------------------------------------------

void fog() {
  // The white square faces the camera 100 units away; the fog is red.
  startScene(200);
  putModel(kModel, {square(0, 0, 0, 10)});
  Projected centre = project(0, 0, 0);
  auto greyUnderFog = [](double fogFactor) {
    int g = static_cast<int>(std::lround(fogFactor * 255));
    return 0x0000FF | g << 8 | g << 16;
  };
  const struct {
    const char* name;
    double mode, start, end;
    int32_t expected;
  } cases[] = {
      {"linear from the near to the far plane", 0, 0, 0, greyUnderFog(100.0 / 199)},
      {"linear from 50 to 150", 0, 50, 150, greyUnderFog(0.5)},
      {"exponential, density 0.01", 1, 0.01, 0, greyUnderFog(std::exp(-1.0))},
      {"exponential, density 0.003", 5, 0.003, 0, greyUnderFog(std::exp(-0.3))},
  };
  for (const auto& c : cases) {
    freshFrame();
    setFog(kRed, c.mode, c.start, c.end);
    drawModelFrame(kModel, 0);
    int32_t pixel = pixelAt(centre.column(), centre.row());
    require(closeColours(pixel, c.expected, 2),
            std::string(c.name) + ": " + hex(pixel) + ", expected " + hex(c.expected));
  }
  freshFrame();
  setFog(-1, 0, 0, 0);
  drawModelFrame(kModel, 0);
  require(pixelAt(centre.column(), centre.row()) == kWhite, "colour -1: no fog");
  setFog(kRed, 1, 0.01, 0);
  begin3D(1, 200, 60);
  setCamera(0, 0, 100, 0, 0, 0);
  freshFrame();
  drawModelFrame(kModel, 0);
  require(pixelAt(centre.column(), centre.row()) == kWhite, "begin3D switches fog off");
}

TEST(LightsFogGui, LinearAndExponentialFog) {
  EXPECT_EXIT(runGame("3D", fog), ::testing::ExitedWithCode(0), "");
}

TEST(LightsFogGui, LinearAndExponentialFogWithoutMultitexturing) {
  EXPECT_EXIT(runGameWithoutMultitexture(fog), ::testing::ExitedWithCode(0), "");
}

// --- Sphere mapping ------------------------------------------------------------------------

void sphereMapping() {
  startScene();
  // Green with its middle 2 x 2 texels red; the square's own coordinates all point at a green
  // corner.
  Picture environment = filledPicture(16, 16, kGreen);
  for (int y = 7; y < 9; ++y) {
    for (int x = 7; x < 9; ++x) environment.set(x, y, kRed);
  }
  std::string path = scratchPath("environment.bmp");
  writeBmp(path, environment);
  require(loadSprite(BasicString(path.c_str()), 4) == 1.0, "the environment loads");
  // Cut into cells of 2, since the coordinates are computed at the vertices.
  ModelFrame plate = tiledSquare(0, 0, 0, 44, 44);
  for (ModelVertex& vertex : plate) vertex.u = vertex.v = 0.03f;
  putModel(kModel, {plate});
  setModelTextures(4, -1);
  Projected centre = project(0, 0, 0);
  const struct {
    const char* name;
    double flag;
    int32_t colour;
  } cases[] = {{"the square's own coordinates", 0, kGreen},
               {"the view reflected straight back: the middle", 1, kRed},
               {"off again", 0, kGreen}};
  for (const auto& c : cases) {
    freshFrame();
    setSphereMapping(c.flag);
    drawModelFrame(kModel, 0);
    int32_t pixel = pixelAt(centre.column(), centre.row());
    require(pixel == c.colour, std::string(c.name) + ": " + hex(pixel));
  }
  // Seen 23 degrees off the view's axis, the reflection reads s = 0.5 + sin(11.4 deg) / 2,
  // past the red texels.
  setSphereMapping(1);
  freshFrame();
  drawModelFrame(kModel, 0);
  Projected aside = project(42, 0, 0);
  int32_t pixel = pixelAt(aside.column(), aside.row());
  require(pixel == kGreen, "aside, the reflection leaves the middle: " + hex(pixel));
}

TEST(LightsFogGui, SphereMappingReflectsTheView) {
  EXPECT_EXIT(runGame("3D", sphereMapping), ::testing::ExitedWithCode(0), "");
}

TEST(LightsFogGui, SphereMappingReflectsTheViewWithoutMultitexturing) {
  EXPECT_EXIT(runGameWithoutMultitexture(sphereMapping), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
