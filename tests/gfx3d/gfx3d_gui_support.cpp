// Shared helpers of the 3D GUI tests.
#include "gfx3d/gfx3d_gui_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_lifecycle.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum::testing {

void startEngine3D() {
  gfx3d::create();
  require(engine.engine3D != nullptr, "the 3D engine exists on the renderer");
}

Matrix4d glMatrix(GLenum which) {
  Matrix4d m{};
  glGetDoublev(which, m.data());
  return m;
}

int modelViewDepth() {
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  return depth;
}

double matrixDistance(const Matrix4d& a, const Matrix4d& b) {
  double largest = 0.0;
  for (int i = 0; i < 16; ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
  return largest;
}

std::string matrixText(const Matrix4d& m) {
  std::ostringstream text;
  for (double v : m) text << v << " ";
  return text.str();
}

std::string LitBox::text() const {
  std::ostringstream out;
  out << "[" << left << ", " << top << ") .. (" << right << ", " << bottom << ")";
  return out.str();
}

// Starts with an inverted box (left past right, top past bottom) so that the first lit pixel sets
// every edge; right and bottom are one past the last lit column and row, so a single lit pixel at
// (5, 7) in a box read from (0, 0) gives [5, 7) .. (6, 8).
LitBox litBox(int x, int y, int width, int height) {
  Picture picture = readBackBuffer(x, y, width, height);
  LitBox box;
  box.left = x + width;
  box.top = y + height;
  box.right = x - 1;
  box.bottom = y - 1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // Colour 0 is black, so only pixels that are not black count as lit.
      if (picture.colourAt(column, row) == 0) continue;
      box.left = std::min(box.left, x + column);
      box.right = std::max(box.right, x + column + 1);
      box.top = std::min(box.top, y + row);
      box.bottom = std::max(box.bottom, y + row + 1);
    }
  }
  // No lit pixel leaves right at x - 1, left of x + width; the default LitBox is the canonical
  // empty one.
  if (box.right < box.left) box = LitBox{};
  return box;
}

// Reads a square of side 2 * radius + 1 centred on (x, y), 5 x 5 for radius 2, and needs an exact
// colour match, with no tolerance.
bool colourNear(int x, int y, int radius, int colour) {
  Picture picture = readBackBuffer(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1);
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      if (picture.colourAt(column, row) == colour) return true;
    }
  }
  return false;
}

Projected project(double x, double y, double z) {
  Projected p;
  worldToScreen(x, y, z, p.x, p.y, p.depth);
  return p;
}

void freshFrame() {
  clearScreen();
  clearDepth();
}

// Red sits in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 blue.
Channels channelsOf(int32_t colour) {
  return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

// Each channel is compared on its own, so a colour passes only if all three differ by at most the
// tolerance.
bool closeColours(int32_t actual, int32_t expected, int tolerance) {
  Channels a = channelsOf(actual);
  Channels e = channelsOf(expected);
  return std::abs(a.red - e.red) <= tolerance && std::abs(a.green - e.green) <= tolerance &&
         std::abs(a.blue - e.blue) <= tolerance;
}

namespace {
constexpr const char* kHideMultitexture = "-GL_ARB_multitexture";
}

bool multitextureHidden() {
  const char* overrides = std::getenv("MESA_EXTENSION_OVERRIDE");
  // True only when the variable holds exactly the one override string, not any list that contains
  // it.
  return overrides != nullptr && std::strcmp(overrides, kHideMultitexture) == 0;
}

void runGameWithoutMultitexture(void (*body)()) {
  ::setenv("MESA_EXTENSION_OVERRIDE", kHideMultitexture, 1);
  runGame("3D", body);
}

void loadSolidSprite(const char* name, double slot, uint32_t colour, int width, int height) {
  std::string path = scratchPath(name);
  writeBmp(path, filledPicture(width, height, colour));
  require(loadSprite(BasicString(path.c_str()), slot) == 1.0, std::string("loading ") + name);
}

GLint integerState(GLenum which) {
  // Slots GL does not write keep -1.
  GLint value[4] = {-1, -1, -1, -1};
  glGetIntegerv(which, value);
  return value[0];
}

}  // namespace kestrum::testing
