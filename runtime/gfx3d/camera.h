// The camera's arithmetic, apart from GL: the projection box of a field of view, the view cone
// tangent that model culling uses, the look-at matrix, and the conversions between world
// points and window pixels.
//
// The projection keeps the runtime's own tangent polynomial, evaluated in extended precision
// from float constants, so a game's frame matches the one it was tuned on. Window coordinates
// count from the top-left corner of the window, y downward, and a pixel (c, r) covers
// [c, c + 1) x [r, r + 1): worldToScreen and screenToWorld are exact inverses for any viewport.
// Needs: matrix_math.h.
#pragma once

#include <array>
#include <cstdint>

#include "gfx3d/matrix_math.h"

namespace kestrum {

// The tangent polynomial of d (radians), in extended precision from its float constants.
long double tanApprox(long double d);

// tan(field of view + 5 degrees), at most tan(89 degrees): how wide model culling looks.
float cullTangentFor(double fieldOfView);
// tan(89 degrees): the cone that lets nearly everything through.
float widestCullTangent();

// What the projection of begin3D is: a frustum for a field of view above 0, else an
// orthographic box. valid is false when GL would refuse the box (a zero-sized side, a
// perspective near or far plane at or behind the eye, a value that is not finite); the
// projection then stays the identity.
struct ProjectionBox {
  bool perspective;
  bool valid;
  double left;
  double right;
  double bottom;
  double top;
  double nearPlane;
  double farPlane;
};
ProjectionBox projectionBoxFor(double nearPlane, double farPlane, double fieldOfView,
                               int viewportWidth, int viewportHeight);

// The camera at eye looking at target with up as its up direction: rows S, U, F with F the
// direction from target to eye, S = up x F and U = F x S (each normalised unless zero), then
// the eye moved to the origin. Equal to gluLookAt's matrix; eye == target gives zero rows.
Matrix4 lookAtMatrix(const float (&eye)[3], const float (&target)[3], const float (&up)[3]);

// GL's viewport as it reads back: x, y from the bottom-left of the window, width, height.
using GLViewport = std::array<int32_t, 4>;

struct WindowPoint {
  double x;
  double y;  // from the top of the window
  double depth;
};
// World point through model-view and projection to window pixels; false when the clip w is 0.
bool projectToWindow(const Matrix4d& modelView, const Matrix4d& projection,
                     const GLViewport& viewport, int screenHeight, double x, double y, double z,
                     WindowPoint& out);
// The inverse: window pixels and depth back to the world point; false when the clip w is 0,
// the matrices are singular or the viewport is empty.
bool unprojectFromWindow(const Matrix4d& modelView, const Matrix4d& projection,
                         const GLViewport& viewport, int screenHeight, double windowX,
                         double windowY, double depth, std::array<double, 3>& out);

}  // namespace kestrum
