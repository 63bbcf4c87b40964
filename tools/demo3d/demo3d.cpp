// demo3d: a small 3D scene as a game draws one, with the commands of kestrum.h alone. A textured
// model turns over a tiled floor under a point light, changing from a cube into a ball and back
// by drawing between its two animation frames, and casts its stencil shadow onto the floor. Its
// textures are drawn in 2D and grabbed into sprite slots; the floor is built in code; the model
// is a text model file (demo3d_morph.ddda, beside the program).
// Arguments: [frames [picture [plain]]]: end after that many frames (Escape ends it too;
// without a number it runs until then), save the last frame's picture to a PNG or BMP file, and
// with "plain" draw no shadow.
// Without a display of its own: scripts/run-in-xvfb build/tools/demo3d/demo3d 90 /tmp/demo3d.png
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kestrum.h"

namespace {

using namespace kestrum;

constexpr int kModelTexture = 1;
constexpr int kFloorTexture = 2;
constexpr int kModel = 1;
constexpr int kFloor = 2;
// The point light, above and in front of the model to its right.
constexpr double kLight[3] = {40, 90, 35};

long frameCount = 0;  // 0: until Escape
std::string picturePath;
bool shadows = true;

int colour(int red, int green, int blue) { return red + green * 256 + blue * 65536; }

// A 64 x 64 picture drawn at the top-left corner of the back buffer, then grabbed into a slot.
void makeModelTexture() {
  clearScreen();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      int c = (x + y) % 2 == 0 ? colour(230, 120, 40) : colour(250, 220, 150);
      drawRect(x * 8, y * 8, x * 8 + 7, y * 8 + 7, c);
    }
  }
  drawRect(0, 0, 63, 1, colour(120, 50, 20));
  drawRect(0, 0, 1, 63, colour(120, 50, 20));
  grabSprite(kModelTexture, 0, 0, 64, 64);
}

void makeFloorTexture() {
  clearScreen();
  drawRect(0, 0, 63, 63, colour(170, 180, 190));
  drawRect(2, 2, 61, 61, colour(205, 212, 220));
  drawRect(0, 0, 63, 0, colour(120, 130, 140));
  drawRect(0, 0, 0, 63, colour(120, 130, 140));
  grabSprite(kFloorTexture, 0, 0, 64, 64);
}

// A floor of 12 x 12 tiles in the plane y = 0, clockwise seen from above (so facing up), one
// texture a tile.
void buildFloor() {
  constexpr int kTiles = 12;
  constexpr double kHalf = 90;
  constexpr double kTile = 2 * kHalf / kTiles;
  setSmoothingMode(1);
  beginModel(kFloor);
  addModelVertex(0, 0, 0, 0, 0, -1);  // independent triangles from here
  for (int row = 0; row < kTiles; ++row) {
    for (int column = 0; column < kTiles; ++column) {
      double x0 = -kHalf + column * kTile, z0 = -kHalf + row * kTile;
      double x1 = x0 + kTile, z1 = z0 + kTile;
      const double corners[6][4] = {{x0, z0, 0, 0}, {x1, z1, 1, 1}, {x0, z1, 0, 1},
                                    {x0, z0, 0, 0}, {x1, z0, 1, 0}, {x1, z1, 1, 1}};
      for (const auto& c : corners) addModelVertex(c[0], 0, c[1], c[2], c[3], 0xFFFFFF);
    }
  }
  endModel();
}

// An evening sky over the horizon, in bands.
void drawSky() {
  for (int band = 0; band < 24; ++band) {
    int red = 40 + band * 3, green = 60 + band * 4, blue = 110 + band * 4;
    drawRect(0, band * 16, 1023, band * 16 + 15, colour(red, green, blue));
  }
}

void placeModel(long frame) {
  setPosition(0, 16, 0);
  addRotation(static_cast<double>(frame) * 1.2, 0, 1, 0);
  addRotation(25, 1, 0, 1);
}

// Between the cube (0) and the ball (1), slowly.
double morphAt(long frame) { return 0.5 - 0.5 * std::cos(static_cast<double>(frame) * 0.03); }

void drawScene(long frame) {
  clearScreen();
  drawSky();
  begin3D(1, 1000, 55);
  clearDepth();
  setCamera(0, 55, 80, 0, 8, 0);
  setCulling(1);
  setLight(0, colour(255, 250, 235), kLight[0], kLight[1], kLight[2], 0, 0, 0, 360);
  setLight(1, colour(70, 80, 100), -60, 40, -40, 0, 0, 0, 360);

  setModelTextures(kFloorTexture, -1);
  drawModelFrame(kFloor, 0);
  setModelTextures(kModelTexture, -1);
  placeModel(frame);
  drawModel(kModel, 0, 1, morphAt(frame), 0);

  if (shadows) {
    // The model again, now only as the caster of the shadow; closing the pass darkens what it
    // shadows and leaves the screen in 2D.
    setLight(-3, 0, kLight[0], kLight[1], kLight[2], 0, 0, 0, 1);
    drawModel(kModel, 0, 1, morphAt(frame), 0);
    setLight(-3, 0, 0, 0, 0, 0, 0, 0, 0);
  } else {
    leave3D();
  }
  drawText(BasicString("Kestrum 3D"), 12, 12);
}

void gameMain() {
  makeModelTexture();
  makeFloorTexture();
  buildFloor();
  if (loadModel(BasicString("demo3d_morph.ddda"), kModel) != 1) {
    debugPrint(BasicString("demo3d: demo3d_morph.ddda did not load"));
    return;
  }
  for (long frame = 0; frameCount == 0 || frame < frameCount; ++frame) {
    drawScene(frame);
    // The back buffer holds the frame now; presenting it may leave the buffer undefined.
    if (frame + 1 == frameCount && !picturePath.empty()) {
      saveScreen(BasicString(picturePath.c_str()));
    }
    presentFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) frameCount = std::strtol(argv[1], nullptr, 10);
  // The runtime makes the program's folder the current one; the picture's path is the caller's.
  if (argc > 2) picturePath = std::filesystem::absolute(argv[2]).string();
  if (argc > 3) shadows = std::strcmp(argv[3], "plain") != 0;
  return kestrum::programEntry(argc, argv, "Kestrum 3D demo", [] { gameMain(); });
}
