// Bump mapping and cel shading read back under Xvfb: a flat normal map under a light along the
// normal gives the colour texture's full colour, at 90 degrees black, between them the cosine;
// the GL lights leave it alone. A cel-shaded ball is the model's colour where it faces the
// light and darker in bands as it turns away; near the camera it has a black outline around it, far
// away none. Without multitexturing both draw exactly as without the special light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/scene_models_support.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int kModel = 30;
constexpr int kColourSlot = 31;
constexpr int kNormalSlot = 32;
constexpr int kColour = 0xE09030;      // red 0x30, green 0x90, blue 0xE0
constexpr int kFlatNormal = 0xFF8080;  // (128, 128, 255): the normal (0, 0, 1)
constexpr int kBallColour = 0xC08030;

void startScene(double eyeZ) {
  startEngine3D();
  begin3D(1, 1000, 60);
  setCamera(0, 0, eyeZ, 0, 0, 0);
}

// Each channel of a colour times factor.
int scaled(int colour, double factor) {
  Channels c = channelsOf(colour);
  auto channel = [factor](int v) { return static_cast<int>(std::lround(v * factor)); };
  return channel(c.red) + channel(c.green) * 256 + channel(c.blue) * 65536;
}

// --- Bump mapping ----------------------------------------------------------------------------

void drawBumpSquare(double lightX, double lightZ) {
  freshFrame();
  setLight(-1, 0, lightX, 0, lightZ, 0, 0, 0, 1);
  drawModelFrame(kModel, 0);
}

void bumpMapping() {
  startScene(100);
  loadSolidSprite("colour.bmp", kColourSlot, kColour);
  loadSolidSprite("normals.bmp", kNormalSlot, kFlatNormal);
  putModel(kModel, {square(0, 0, 0, 20)});
  setModelTextures(kColourSlot, kNormalSlot);
  const double cos45 = std::sqrt(0.5);
  const struct {
    const char* name;
    double lightX, lightZ;
    int expected;
  } cases[] = {
      {"the light along the normal: the full colour", 0, 1000, kColour},
      {"at 90 degrees: black", 1000, 0, 0},
      {"at 45 degrees: the cosine of it", 1000, 1000, scaled(kColour, cos45)},
  };
  for (const auto& c : cases) {
    drawBumpSquare(c.lightX, c.lightZ);
    int centre = pixelAt(512, 384);
    require(closeColours(centre, c.expected, 3),
            std::string(c.name) + ": " + hex(centre) + ", expected " + hex(c.expected));
  }
  // The GL lights would replace the colour the combiner reads: they do not light the model.
  drawBumpSquare(0, 1000);
  Picture unlit = readBackBuffer(312, 184, 400, 400);
  setHeadlight(0, 0x808080);
  drawBumpSquare(0, 1000);
  require(comparePictures(readBackBuffer(312, 184, 400, 400), unlit).same(),
          "a GL light changes nothing");
}

TEST(SpecialLightGui, BumpMappingDotsTheNormalMapWithTheLight) {
  EXPECT_EXIT(runGame("3D", bumpMapping), ::testing::ExitedWithCode(0), "");
}

// --- Cel shading -----------------------------------------------------------------------------

// The cull mode that shows the ball's outside: its triangles' winding seen from outside (the
// first band's triangles meet at the pole; one from the middle has three corners).
int outsideCullMode(const ModelFrame& ball) {
  const size_t middle = ball.size() / 6 * 3;
  const ModelVertex& a = ball[middle];
  const ModelVertex& b = ball[middle + 1];
  const ModelVertex& c = ball[middle + 2];
  double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  double e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                 e1[0] * e2[1] - e1[1] * e2[0]};
  bool counterClockwise = n[0] * a.x + n[1] * a.y + n[2] * a.z > 0;
  return counterClockwise ? -1 : 1;
}

// The ball of radius 20 cel-shaded over a white screen, lit from its right.
Picture celBall(double eyeZ, int cullMode) {
  leave3D();
  freshFrame();
  drawRect(0, 0, 1023, 767, 0xFFFFFF);
  begin3D(1, 1000, 60);
  setCamera(0, 0, eyeZ, 0, 0, 0);
  setCulling(cullMode);
  setLight(-2, 0, 1000, 0, 0, 0, 0, 0, 1);
  drawModelFrame(kModel, 0);
  return readBackBuffer(0, 0, 1024, 768);
}

void celShading() {
  startEngine3D();
  ModelFrame ball = testing::ball(0, 0, 0, 20, 24);
  for (ModelVertex& vertex : ball) vertex.colour = kBallColour;
  putModel(kModel, {ball}, 0.25f);
  const int culling = outsideCullMode(ball);

  // Across the ball from the light to its far side: the brightest band (intensity 255), the
  // middle one (160), and where the surface faces away the darkest: s clamped to 0.05 lies 0.3
  // of the way from the first texel (100) to the second (160), 118.
  Picture plain = celBall(100, 0);
  const int darkest = scaled(kBallColour, 118.0 / 255.0);
  const struct {
    const char* name;
    int x;
    int expected;
  } bands[] = {
      {"turned toward the light", 512 + 120, kBallColour},
      {"half turned toward it", 512 + 50, scaled(kBallColour, 160.0 / 255.0)},
      {"facing the camera, across the light", 512, darkest},
      {"turned away from the light", 512 - 90, darkest},
  };
  for (const auto& band : bands) {
    int colour = plain.colourAt(band.x, 384);
    require(closeColours(colour, band.expected, 2),
            std::string(band.name) + ": " + hex(colour) + ", expected " + hex(band.expected));
  }

  // Near: culling on adds a black ring around the ball (its inflated back faces also cover
  // the last pixels of the rim) and changes nothing else.
  Picture outlined = celBall(100, culling);
  auto nearBackground = [&plain](int x, int y) {
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        if (plain.colourAt(x + dx, y + dy) == 0xFFFFFF) return true;
      }
    }
    return false;
  };
  int ring = 0;
  for (int y = 3; y < 765; ++y) {
    for (int x = 3; x < 1021; ++x) {
      if (outlined.colourAt(x, y) == plain.colourAt(x, y)) continue;
      require(outlined.colourAt(x, y) == 0 && nearBackground(x, y),
              "the outline is black and lies around the ball, at " + std::to_string(x) + ", " +
                  std::to_string(y));
      ++ring;
    }
  }
  require(ring > 500, "near the camera the ball has its outline: " + std::to_string(ring));
  // Far: the outline would be wider than an eighth of the ball's radius; there is none.
  Picture far = celBall(800, culling);
  require(!litBox(0, 0, 1024, 768).empty(), "far from the camera the ball is drawn");
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      require(far.colourAt(x, y) != 0, "far from the camera, no outline");
    }
  }
}

TEST(SpecialLightGui, CelShadingBandsTheColourAndOutlinesNearModels) {
  EXPECT_EXIT(runGame("3D", celShading), ::testing::ExitedWithCode(0), "");
}

// --- Without multitexturing ------------------------------------------------------------------

void plainWithoutMultitexturing() {
  require(multitextureHidden(), "multitexturing hidden");
  startScene(100);
  loadSolidSprite("colour.bmp", kColourSlot, kColour);
  putModel(kModel, {square(0, 0, 0, 20)});
  setModelTextures(kColourSlot, -1);
  setCulling(-1);  // culling on, so that cel shading would outline
  freshFrame();
  drawModelFrame(kModel, 0);
  Picture plain = readBackBuffer(0, 0, 1024, 768);
  require(!litBox(0, 0, 1024, 768).empty(), "the square is drawn");
  for (int index : {-1, -2}) {
    freshFrame();
    setLight(index, 0, 1000, 0, 0, 0, 0, 0, 1);
    drawModelFrame(kModel, 0);
    require(comparePictures(readBackBuffer(0, 0, 1024, 768), plain).same(),
            "special light " + std::to_string(index) + " draws the model plainly");
  }
}

TEST(SpecialLightGui, WithoutMultitexturingModelsAreDrawnPlainly) {
  EXPECT_EXIT(runGameWithoutMultitexture(plainWithoutMultitexturing), ::testing::ExitedWithCode(0),
              "");
}

}  // namespace
}  // namespace kestrum
