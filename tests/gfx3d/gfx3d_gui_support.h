// What the 3D GUI tests share: the engine made the way start-up makes it, GL's matrices read
// back, and where lit pixels lie on the back buffer.
#pragma once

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

}  // namespace kestrum::testing
