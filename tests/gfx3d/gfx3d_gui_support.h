// What the 3D GUI tests share: the engine made the way start-up makes it, GL's matrices read
// back, and where lit pixels lie on the back buffer.
#pragma once

#include <cstdint>
#include <string>

#include "gfx3d/matrix_math.h"
#include "platform/gl.h"

namespace kestrum::testing {

// The 3D engine on the running renderer (what start-up does), checked.
void startEngine3D();

Matrix4d glMatrix(GLenum which);
int modelViewDepth();
// The largest difference between two matrices' elements.
double matrixDistance(const Matrix4d& a, const Matrix4d& b);
std::string matrixText(const Matrix4d& m);

// The bounding box of the pixels that are not black in a screen rectangle (y from the top);
// empty when none is lit.
struct LitBox {
  int left = 0;
  int top = 0;
  int right = -1;  // exclusive
  int bottom = -1;
  bool empty() const { return right < left; }
  double centreX() const { return (left + right) / 2.0; }
  std::string text() const;
};
LitBox litBox(int x, int y, int width, int height);

// Whether a pixel within `radius` of (x, y) has exactly this colour.
bool colourNear(int x, int y, int radius, int colour);

// worldToScreen of a point (0, 0 when it has none).
struct Projected {
  double x = 0;
  double y = 0;
  double depth = 0;
  int column() const { return static_cast<int>(x); }
  int row() const { return static_cast<int>(y); }
};
Projected project(double x, double y, double z);

// Colour and depth cleared: a frame to draw a model into.
void freshFrame();

// The channels of a colour number, and whether two colours are within tolerance per channel.
struct Channels {
  int red, green, blue;
};
Channels channelsOf(int32_t colour);
bool closeColours(int32_t actual, int32_t expected, int tolerance);

// Whether this run hides multitexturing (and with it the buffer objects) from the runtime: the
// GUI tests of model drawing run once with the driver's extensions and once without.
bool multitextureHidden();

// A sprite of one colour (8 x 8 unless sized), written as a BMP in the scratch folder and loaded
// into slot; checked.
void loadSolidSprite(const char* name, double slot, uint32_t colour, int width = 8, int height = 8);
// The first value of an integer GL state (room is made for the four some states have).
GLint integerState(GLenum which);
// Runs the game with GL_ARB_multitexture hidden by the driver itself (no hook in the runtime).
[[noreturn]] void runGameWithoutMultitexture(void (*body)());

}  // namespace kestrum::testing
