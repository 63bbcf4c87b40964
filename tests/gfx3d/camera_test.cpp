// The camera's arithmetic without GL: the projection box of a field of view with its tangent
// polynomial, the cull tangent, the look-at matrix with eye on target, and window coordinates
// against GLU's gluProject on several viewports, with the way back.
#include "gfx3d/camera.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

namespace kestrum {
namespace {

// glFrustum's matrix, column-major.
Matrix4d frustumMatrix(double l, double r, double b, double t, double n, double f) {
  // The matrix is column-major, so m[8] and m[9] sit in the third column. m[11] = -1 puts
  // eye-space -z into w, and m[15] stays 0.
  Matrix4d m{};
  m[0] = 2 * n / (r - l);
  m[5] = 2 * n / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  m[11] = -1;
  m[14] = -2 * f * n / (f - n);
  return m;
}

TEST(Camera, ProjectionBoxFollowsTheTangentPolynomial) {
  struct Case {
    const char* name;
    double nearPlane;
    double farPlane;
    double fieldOfView;
    int width;
    int height;
    bool perspective;
    bool valid;
    double halfHeight;  // top of the box, from the plain tangent
  };
  const double degree = M_PI / 180.0;
  // halfHeight is near * tan(field / 2). 60 degrees at near 1 gives tan 30°, about 0.577, and 90
  // degrees at near 2 gives 2. A negative field selects an orthographic box, 100 * tan(15°), about
  // 26.8, for -30. A field of 0, and a perspective near plane of 0, give boxes marked invalid.
  const Case cases[] = {
      {"60 degrees, 4:3", 1.0, 1000.0, 60.0, 1024, 768, true, true, std::tan(30 * degree)},
      {"90 degrees, near 2", 2.0, 500.0, 90.0, 800, 600, true, true, 2 * std::tan(45 * degree)},
      {"above 84 degrees", 1.0, 100.0, 120.0, 1024, 384, true, true, std::tan(60 * degree)},
      {"orthographic -30", 1.0, 1000.0, -30.0, 1024, 768, false, true, 100 * std::tan(15 * degree)},
      {"orthographic 0: a box GL refuses", 1.0, 1000.0, 0.0, 1024, 768, false, false, 0.0},
      {"perspective near plane 0", 0.0, 100.0, 60.0, 1024, 768, true, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectionBox box = projectionBoxFor(c.nearPlane, c.farPlane, c.fieldOfView, c.width, c.height);
    EXPECT_EQ(box.perspective, c.perspective);
    EXPECT_EQ(box.valid, c.valid);
    // The polynomial is close to the tangent, not equal to it.
    EXPECT_NEAR(box.top, c.halfHeight, 2e-3 * std::max(1.0, c.halfHeight));
    EXPECT_EQ(box.bottom, -box.top);
    // Right follows the aspect ratio: 0.577 * 1024 / 768 is about 0.770 in the first case.
    EXPECT_NEAR(box.right, box.top * c.width / c.height, 1e-12 * std::max(1.0, box.right));
    EXPECT_EQ(box.left, -box.right);
    EXPECT_EQ(box.nearPlane, c.nearPlane);
    EXPECT_EQ(box.farPlane, c.farPlane);
  }
  // The box is near * tanApprox(d) exactly, d from the float pi, in extended precision.
  long double d = 60.0L * static_cast<long double>(3.1415927f) / 360.0L;
  long double m = d * d;
  long double expected =
      d *
      (1 + m * (0.3333314f +
                m * (0.1333924f + m * (0.05337406f + m * (0.02456509f + m * (0.002900525f +
                                                                             m * 0.009516809f))))));
  EXPECT_EQ(tanApprox(d), expected);
  EXPECT_EQ(projectionBoxFor(1.0, 1000.0, 60.0, 1024, 768).top, static_cast<double>(expected));
}

TEST(Camera, CullTangentIsTheWidenedConeUpTo89Degrees) {
  // 1.553343 is 89 / 57.29578, that is 89 degrees in radians. Below 85 degrees the cone is widened
  // by 5 degrees, so 60 gives tan 65° and 84 gives tan 89°. From 85 degrees on, the 89-degree
  // tangent is kept.
  const float widest = static_cast<float>(std::tan(static_cast<long double>(1.553343f)));
  EXPECT_EQ(widestCullTangent(), widest);
  EXPECT_EQ(cullTangentFor(85.0), widest);
  EXPECT_EQ(cullTangentFor(170.0), widest);
  EXPECT_FLOAT_EQ(cullTangentFor(60.0), std::tan(65.0 / 57.29578));
  EXPECT_FLOAT_EQ(cullTangentFor(84.0), std::tan(89.0 / 57.29578));
}

TEST(Camera, LookAtWithEyeOnTargetHasZeroRows) {
  float eye[3] = {3, 4, 5};
  float up[3] = {0, 1, 0};
  // With the eye on the target there is no view direction. Rows 0..2 of all four columns come out
  // zero, and only m[15] is 1.
  Matrix4 m = lookAtMatrix(eye, eye, up);
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 3; ++row) EXPECT_EQ(m[column * 4 + row], 0.0f);
  }
  EXPECT_EQ(m[15], 1.0f);
}

struct ViewportCase {
  const char* name;
  GLViewport viewport;
};

// Each viewport is x, y, width and height, with y counted upward as GL does. Each one gets a
// projection box with its own aspect ratio.
const ViewportCase kViewports[] = {
    {"full screen", {0, 0, 1024, 768}},
    {"upper half", {0, 384, 1024, 384}},
    {"lower right quarter", {512, 0, 512, 384}},
    {"small box away from every edge", {100, 250, 300, 200}},
};

TEST(Camera, WorldToScreenMatchesGluProjectOnAnyViewport) {
  float eye[3] = {40, 30, 120};
  float target[3] = {0, 5, 0};
  float up[3] = {0, 1, 0};
  Matrix4 view = lookAtMatrix(eye, target, up);
  // gluProject takes double matrices, so the float look-at matrix is widened first.
  Matrix4d modelView = toDoubleMatrix(view.data());
  const double points[][3] = {{0, 0, 0}, {10, -20, 30}, {-35, 12.5, -60}, {1e-3, 2, 3}};
  for (const ViewportCase& v : kViewports) {
    SCOPED_TRACE(v.name);
    ProjectionBox box = projectionBoxFor(1, 1000, 60, v.viewport[2], v.viewport[3]);
    Matrix4d projection =
        frustumMatrix(box.left, box.right, box.bottom, box.top, box.nearPlane, box.farPlane);
    for (const auto& p : points) {
      GLdouble winX = 0;
      GLdouble winY = 0;
      GLdouble winZ = 0;
      ASSERT_EQ(gluProject(p[0], p[1], p[2], modelView.data(), projection.data(), v.viewport.data(),
                           &winX, &winY, &winZ),
                GL_TRUE);
      WindowPoint window{};
      ASSERT_TRUE(
          projectToWindow(modelView, projection, v.viewport, 768, p[0], p[1], p[2], window));
      EXPECT_NEAR(window.x, winX, 1e-9);
      // projectToWindow gets the window height 768 and returns y counted from the top, so it must
      // equal 768 minus GLU's upward y.
      EXPECT_NEAR(window.y, 768 - winY, 1e-9) << "y counts from the top of the window";
      EXPECT_NEAR(window.depth, winZ, 1e-12);

      std::array<double, 3> back{};
      // Unprojecting the projected point must return the original point to within 1e-7 on each
      // axis.
      ASSERT_TRUE(unprojectFromWindow(modelView, projection, v.viewport, 768, window.x, window.y,
                                      window.depth, back));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-7) << "axis " << k;
    }
  }
}

TEST(Camera, ConversionsFailWithoutAWindowPosition) {
  float eye[3] = {0, 0, 10};
  float target[3] = {0, 0, 0};
  float up[3] = {0, 1, 0};
  Matrix4d modelView = toDoubleMatrix(lookAtMatrix(eye, target, up).data());
  Matrix4d projection = frustumMatrix(-1, 1, -1, 1, 1, 100);
  GLViewport viewport = {0, 0, 1024, 768};
  WindowPoint window{};
  // The eye sits at z 10, so a point at z 10 lies in the eye's own plane, and its w of 0 leaves no
  // window position.
  EXPECT_FALSE(projectToWindow(modelView, projection, viewport, 768, 3, 4, 10, window))
      << "a point in the eye's plane has w = 0";
  std::array<double, 3> back{};
  Matrix4d singular{};
  // A zero model-view matrix has no inverse, and a viewport of zero size leaves nothing to map
  // back through. Both calls answer false.
  EXPECT_FALSE(unprojectFromWindow(singular, projection, viewport, 768, 10, 10, 0.5, back));
  EXPECT_FALSE(unprojectFromWindow(modelView, projection, {0, 0, 0, 0}, 768, 10, 10, 0.5, back));
}

TEST(Camera, InverseUndoesTheMatrix) {
  float eye[3] = {5, -7, 9};
  float target[3] = {1, 2, 3};
  float up[3] = {0.2f, 1, 0};
  Matrix4d m = multiplyMatrices(frustumMatrix(-2, 2, -1.5, 1.5, 1, 50),
                                toDoubleMatrix(lookAtMatrix(eye, target, up).data()));
  Matrix4d inverse;
  ASSERT_TRUE(invertMatrix(m, inverse));
  Matrix4d product = multiplyMatrices(m, inverse);
  Matrix4d identity = identityMatrix();
  // m times its inverse must equal the identity to within 1e-12 in every element.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], identity[i], 1e-12) << "element " << i;
}

}  // namespace
}  // namespace kestrum
