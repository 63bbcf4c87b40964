// The camera's arithmetic: projection box, cull tangent, look-at, window conversions.
// Needs: matrix_math.h.
#include "gfx3d/camera.h"

#include <cmath>
#include <initializer_list>

namespace kestrum {

namespace {

// Half the field of view in radians uses the runtime's float pi; degrees to radians for the
// cull tangent its float 57.29578; 89 degrees is the float 1.553343 radians.
constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kEightyNineDegrees = 1.553343f;
// An orthographic box is the perspective one at the near plane, a hundred times larger.
constexpr long double kOrthographicScale = 100.0L;

// Returns false when any value is NaN or infinite.
bool allFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

double length3(const double (&v)[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void normaliseUnlessZero(double (&v)[3]) {
  double length = length3(v);
  // A zero vector is left as it is instead of becoming NaN from a division by zero.
  if (length == 0.0) return;
  for (double& c : v) c /= length;
}

void cross(const double (&a)[3], const double (&b)[3], double (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

long double tanApprox(long double d) {
  long double m = d * d;
  // The result is d times a polynomial in d squared, so tanApprox(-d) is -tanApprox(d) and
  // tanApprox(0) is 0. Each coefficient is a float widened to long double.
  return d * (1.0L + m * (static_cast<long double>(0.3333314f) +
                          m * (static_cast<long double>(0.1333924f) +
                               m * (static_cast<long double>(0.05337406f) +
                                    m * (static_cast<long double>(0.02456509f) +
                                         m * (static_cast<long double>(0.002900525f) +
                                              m * static_cast<long double>(0.009516809f)))))));
}

float widestCullTangent() {
  return static_cast<float>(std::tan(static_cast<long double>(kEightyNineDegrees)));
}

float cullTangentFor(double fieldOfView) {
  // The view cone is widened by 5 degrees and capped: a 60-degree field gives tan(65 degrees),
  // about 2.14, while 85 becomes 90, which is above 89 and gets the widest tangent.
  long double widened = static_cast<long double>(fieldOfView) + 5.0L;
  if (widened > 89.0L) return widestCullTangent();
  return static_cast<float>(std::tan(widened / static_cast<long double>(kDegreesPerRadian)));
}

ProjectionBox projectionBoxFor(double nearPlane, double farPlane, double fieldOfView,
                               int viewportWidth, int viewportHeight) {
  ProjectionBox box{};
  // A field of view of 0 is orthographic with half-angle 0, so f is 0, left equals right and the
  // box is invalid. A negative field gives an orthographic box from its magnitude.
  box.perspective = fieldOfView > 0.0;
  // A zero viewport height falls back to aspect 1 instead of dividing by zero.
  long double aspect = viewportHeight != 0 ? static_cast<long double>(viewportWidth) /
                                                 static_cast<long double>(viewportHeight)
                                           : 1.0L;
  long double halfAngle = static_cast<long double>(box.perspective ? fieldOfView : -fieldOfView) *
                          static_cast<long double>(kPi) / 360.0L;
  // Half the field in radians sets the half height at the near plane. Field 90 and near 1 give f
  // of about 1, and an 800 x 600 viewport then gives left -1.333 and right 1.333; field -90 gives
  // f of about 100.
  long double f = static_cast<long double>(nearPlane) * tanApprox(halfAngle);
  if (!box.perspective) f *= kOrthographicScale;
  box.left = static_cast<double>(-aspect * f);
  box.right = static_cast<double>(aspect * f);
  box.bottom = static_cast<double>(-f);
  box.top = static_cast<double>(f);
  box.nearPlane = nearPlane;
  box.farPlane = farPlane;
  box.valid = allFinite({box.left, box.right, box.bottom, box.top, nearPlane, farPlane}) &&
              box.left != box.right && box.bottom != box.top && nearPlane != farPlane;
  // Only a perspective box needs both planes in front of the eye.
  if (box.perspective) box.valid = box.valid && nearPlane > 0.0 && farPlane > 0.0;
  return box;
}

Matrix4 lookAtMatrix(const float (&eye)[3], const float (&target)[3], const float (&up)[3]) {
  double f[3] = {static_cast<double>(eye[0]) - target[0], static_cast<double>(eye[1]) - target[1],
                 static_cast<double>(eye[2]) - target[2]};
  normaliseUnlessZero(f);
  double upVector[3] = {up[0], up[1], up[2]};
  double s[3];
  cross(upVector, f, s);
  double u[3];
  // F is a unit vector and S is perpendicular to it, so F x S has the length of S, and normalising
  // afterwards gives the same direction.
  cross(f, s, u);  // from S before it is normalised
  normaliseUnlessZero(s);
  normaliseUnlessZero(u);
  Matrix4d m = identityMatrix();
  for (int k = 0; k < 3; ++k) {
    m[k * 4 + 0] = s[k];
    m[k * 4 + 1] = u[k];
    m[k * 4 + 2] = f[k];
  }
  // The eye translation is applied first and then the rotation, so the eye maps to the origin.
  return toFloatMatrix(multiplyMatrices(m, translationMatrix(-eye[0], -eye[1], -eye[2])));
}

bool projectToWindow(const Matrix4d& modelView, const Matrix4d& projection,
                     const GLViewport& viewport, int screenHeight, double x, double y, double z,
                     WindowPoint& out) {
  std::array<double, 4> eyePoint = transformVector(modelView, {x, y, z, 1.0});
  std::array<double, 4> clip = transformVector(projection, eyePoint);
  if (clip[3] == 0.0) return false;
  double nx = clip[0] / clip[3];
  double ny = clip[1] / clip[3];
  double nz = clip[2] / clip[3];
  // Normalised -1 .. 1 maps across the viewport: viewport {0, 0, 800, 600} and nx 0 give x 400.
  out.x = viewport[0] + (nx + 1.0) * viewport[2] * 0.5;
  // GL counts rows from the bottom of the window: flip against the window's height, not the
  // viewport's, so a viewport away from the bottom lands where it is drawn.
  out.y = screenHeight - (viewport[1] + viewport[3] * (ny + 1.0) * 0.5);
  // Depth maps -1 .. 1 to 0 .. 1.
  out.depth = (nz + 1.0) * 0.5;
  return true;
}

bool unprojectFromWindow(const Matrix4d& modelView, const Matrix4d& projection,
                         const GLViewport& viewport, int screenHeight, double windowX,
                         double windowY, double depth, std::array<double, 3>& out) {
  // An empty viewport side would divide by zero below.
  if (viewport[2] == 0 || viewport[3] == 0) return false;
  Matrix4d inverse;
  // A single inverse of projection times model-view takes normalised coordinates back to the
  // world.
  if (!invertMatrix(multiplyMatrices(projection, modelView), inverse)) return false;
  // The window y is flipped back to GL's bottom-up rows against the window height, undoing
  // projectToWindow.
  double glY = screenHeight - windowY;
  std::array<double, 4> normalised = {(windowX - viewport[0]) / viewport[2] * 2.0 - 1.0,
                                      (glY - viewport[1]) / viewport[3] * 2.0 - 1.0,
                                      depth * 2.0 - 1.0, 1.0};
  std::array<double, 4> world = transformVector(inverse, normalised);
  // A w of 0 is a point at infinity and has no world position.
  if (world[3] == 0.0) return false;
  out = {world[0] / world[3], world[1] / world[3], world[2] / world[3]};
  return true;
}

}  // namespace kestrum
