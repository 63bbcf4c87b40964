// The 3D scene on a real GL context: the projection of begin3D against its formula, the 3D
// state it leaves, the camera against GLU's gluLookAt, the open transform levels closed before
// a new camera or projection is loaded, the stack's bound, the CPU composition against GL's own
// transforms, and window coordinates against gluProject on a full and a half-screen viewport.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "gfx3d/camera.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/varizevu3d.h"
#include "renderer/opengl_varizevu.h"
#include "support/game_child.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

// glFrustum's and glOrtho's matrices from the runtime's formula: half-height near * tanApprox of
// half the angle (100 times that for an orthographic box), width by the viewport's aspect.
Matrix4d expectedProjection(double nearPlane, double farPlane, double fieldOfView, double aspect) {
  Matrix4d m = identityMatrix();
  // With a zero angle the expected projection is the identity, so the zero case checks that
  // begin3D leaves GL's projection at the identity and raises no GL error.
  if (fieldOfView == 0.0) return m;  // a zero-sized box GL refuses
  // The half angle in radians, |fieldOfView| * pi / 360: 60 gives about 0.5236. The float literal
  // for pi is widened to long double, so its float rounding carries into the angle.
  long double d = static_cast<long double>(std::fabs(fieldOfView)) * 3.1415927f / 360.0L;
  // f is the half-height of the box at the near plane: near 1 at 60 degrees gives tan 30, about
  // 0.5774.
  double f = static_cast<double>(nearPlane * tanApprox(d));
  double n = nearPlane;
  // The half-width r follows from the viewport's aspect: 1024 / 768 turns f = 0.5774 into r =
  // 0.7698.
  double r = aspect * f;
  // A positive angle gives glFrustum(-r, r, -f, f, n, far) in GL's column-major order. With n = 1
  // and far = 1000, m[10] is -1001 / 999 and m[14] is -2000 / 999, about -1.002 and -2.002.
  if (fieldOfView > 0) {
    m[0] = n / r;
    m[5] = n / f;
    m[10] = -(farPlane + n) / (farPlane - n);
    m[11] = -1;
    m[14] = -2 * farPlane * n / (farPlane - n);
    // Perspective makes w equal to -z, so the identity's 1 in the corner has to go.
    m[15] = 0;
  } else {
    // A negative angle gives an orthographic box 100 times the frustum's near half-height: -30
    // with near 1 gives tan 15 * 100, about 26.79.
    f *= 100;
    r = aspect * f;
    // This is glOrtho(-r, r, -f, f, n, far), so the scales are 2 / (2r) and 2 / (2f). m[11] and
    // m[15] keep the identity's 0 and 1.
    m[0] = 1 / r;
    m[5] = 1 / f;
    m[10] = -2 / (farPlane - n);
    m[14] = -(farPlane + n) / (farPlane - n);
  }
  return m;
}

// Divides matrixDistance by the largest absolute entry of b, but never by less than 1. Large
// projections are compared relatively and small matrices absolutely.
double relativeDistance(const Matrix4d& a, const Matrix4d& b) {
  double scale = 0.0;
  for (double v : b) scale = std::max(scale, std::fabs(v));
  return matrixDistance(a, b) / std::max(scale, 1.0);
}

void projectionAndState() {
  startEngine3D();
  Varizevu3D& engine3D = *engine.engine3D;
  require(engine3D.eye[2] == 0 && engine3D.target[2] == -1 && engine3D.farPlane > 0 &&
              engine3D.cullTangent > 57 && engine3D.currentLevel == 0,
          "a fresh engine has a camera at the origin looking down -z");
  struct Case {
    const char* name;
    double nearPlane;
    double farPlane;
    double fieldOfView;
    float cullTangent;
  };
  // One expected tangent is shared by the wide, zero and negative cases.
  const float widest = widestCullTangent();
  // The 60-degree case expects the tangent of 65 degrees, converted with 57.29578 degrees per
  // radian. Every other case expects the widest tangent.
  const Case cases[] = {
      {"60 degrees", 1, 1000, 60, static_cast<float>(std::tan(65 / 57.29578))},
      {"above 84 degrees", 2, 500, 100, widest},
      {"zero: orthographic, refused", 1, 1000, 0, widest},
      {"negative: orthographic", 1, 1000, -30, widest},
  };
  for (const Case& c : cases) {
    begin3D(c.nearPlane, c.farPlane, c.fieldOfView);
    // No viewport is set yet, so the aspect is the whole screen's.
    Matrix4d expected = expectedProjection(c.nearPlane, c.farPlane, c.fieldOfView, 1024.0 / 768);
    Matrix4d actual = glMatrix(GL_PROJECTION_MATRIX);
    require(relativeDistance(actual, expected) < 1e-6, std::string(c.name) + ": projection " +
                                                           matrixText(actual) + " expected " +
                                                           matrixText(expected));
    // The cull tangent must match to a relative 1e-5 of the expected value.
    require(std::fabs(engine3D.cullTangent - c.cullTangent) <= 1e-5f * c.cullTangent,
            std::string(c.name) + ": cull tangent " + std::to_string(engine3D.cullTangent));
    // The error is checked after each case, so the zero-angle case must not leave a refused GL
    // call behind.
    require(glGetError() == GL_NO_ERROR, std::string(c.name) + ": no GL error");
  }

  // The 3D state over a viewport of the game's.
  setViewport(100, 50, 400, 300);
  // Culling and a texture offset are set before begin3D so that the checks below show begin3D
  // resetting both.
  setCulling(1);
  setTextureOffset(0.5, 0.5);
  begin3D(1, 1000, 60);
  GLint box[4];
  glGetIntegerv(GL_VIEWPORT, box);
  // GL counts viewport rows from the bottom: y 50 and height 300 on a 768-row screen become 768 -
  // 50 - 300 = 418.
  require(box[0] == 100 && box[1] == 768 - 50 - 300 && box[2] == 400 && box[3] == 300,
          "the 2D viewport in GL's terms");
  // The projection's aspect comes from the game viewport, 400 / 300, not from the screen.
  require(relativeDistance(glMatrix(GL_PROJECTION_MATRIX),
                           expectedProjection(1, 1000, 60, 400.0 / 300)) < 1e-6,
          "the viewport's aspect");
  require(relativeDistance(glMatrix(GL_MODELVIEW_MATRIX), identityMatrix()) == 0,
          "model-view identity");
  GLint depthFunction = 0;
  GLint alphaFunction = 0;
  // The reference starts at 1, so a query that writes nothing cannot pass the check for 0.
  GLfloat alphaReference = 1;
  GLint shading = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);
  glGetIntegerv(GL_SHADE_MODEL, &shading);
  require(glIsEnabled(GL_DEPTH_TEST) && depthFunction == GL_LESS, "depth test LESS");
  require(glIsEnabled(GL_ALPHA_TEST) && alphaFunction == GL_GREATER && alphaReference == 0,
          "alpha test GREATER 0");
  require(!glIsEnabled(GL_CULL_FACE) && engine3D.cullMode == 0 && engine3D.chosenCullMode == 0,
          "culling off");
  require(glIsEnabled(GL_COLOR_MATERIAL) && !glIsEnabled(GL_LIGHTING) && !glIsEnabled(GL_FOG) &&
              shading == GL_SMOOTH,
          "colour material, no lighting, no fog, smooth shading");
  const GLExtensionFunctions& gl = engine.renderer->gl;
  // Unit 1 is checked first so that unit 0 is the active unit when the loop ends.
  for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
    gl.activeTexture(unit);
    require(!glIsEnabled(GL_TEXTURE_2D), "no texturing on either unit");
  }
  require(engine.renderer->boundSlot == -1 && engine.renderer->boundSlotUnit1 == -1,
          "nothing bound");
  require(engine3D.textureOffsetU == 0 && engine3D.textureOffsetV == 0, "texture offset reset");

  // leave3D must give back the whole screen and turn depth testing off.
  leave3D();
  glGetIntegerv(GL_VIEWPORT, box);
  require(
      box[0] == 0 && box[1] == 0 && box[2] == 1024 && box[3] == 768 && !glIsEnabled(GL_DEPTH_TEST),
      "leave3D: 2D over the whole screen");
}

TEST(SceneGui, ProjectionFollowsTheFormulaAndBegin3DSetsThe3DState) {
  EXPECT_EXIT(runGame("3D", projectionAndState), ::testing::ExitedWithCode(0), "");
}

void cameraAndStack() {
  startEngine3D();
  Varizevu3D& engine3D = *engine.engine3D;
  begin3D(1, 1000, 60);
  struct Case {
    const char* name;
    double eye[3];
    double target[3];
    double up[3];
  };
  const Case cases[] = {
      {"looking down -z", {0, 0, 100}, {0, 0, 0}, {0, 1, 0}},
      {"from above at an angle", {40, 30, 120}, {0, 5, 0}, {0, 1, 0}},
      {"tilted up vector", {-5, 7, 9}, {1, 2, 3}, {0.3, 1, 0.2}},
      {"up not normalised", {10, 0, 0}, {0, 0, 0}, {0, 0, 5}},
      {"eye on the target", {3, 4, 5}, {3, 4, 5}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // The up vector is set before setCamera, which builds the camera from it.
    setCameraUp(c.up[0], c.up[1], c.up[2]);
    setCamera(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2]);
    Matrix4d ours = glMatrix(GL_MODELVIEW_MATRIX);
    // Exact equality: GL must hold exactly the engine's cameraMatrix after the conversion to
    // doubles.
    require(matrixDistance(ours, toDoubleMatrix(engine3D.cameraMatrix)) == 0,
            std::string(c.name) + ": the camera matrix is what GL holds");
    // GLU's reference is built from the identity, so it can be compared directly with the
    // runtime's matrix.
    glLoadIdentity();
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], c.up[0], c.up[1],
              c.up[2]);
    Matrix4d reference = glMatrix(GL_MODELVIEW_MATRIX);
    require(relativeDistance(ours, reference) < 1e-6,
            std::string(c.name) + ": " + matrixText(ours) + " gluLookAt " + matrixText(reference));
  }

  // Open levels are closed before the new camera is loaded, so the camera stays.
  glLoadIdentity();
  // The expected camera is captured before the runtime pushes any levels.
  gluLookAt(50, 0, 0, 0, 0, 0, 0, 1, 0);
  Matrix4d newCamera = glMatrix(GL_MODELVIEW_MATRIX);
  setCameraUp(0, 1, 0);
  setCamera(0, 0, 100, 0, 0, 0);
  pushTransform();
  pushTransform();
  setCamera(50, 0, 0, 0, 0, 0);
  // A model-view depth of 1 means every glPushMatrix of the two open levels was popped before the
  // camera was loaded.
  require(engine3D.currentLevel == 0 && modelViewDepth() == 1, "setCamera closed the levels");
  require(relativeDistance(glMatrix(GL_MODELVIEW_MATRIX), newCamera) < 1e-6,
          "the new camera survives the pops");
  pushTransform();
  pushTransform();
  pushTransform();
  // Three open levels here, and begin3D must close them just as setCamera does.
  begin3D(1, 1000, 60);
  require(engine3D.currentLevel == 0 && modelViewDepth() == 1, "begin3D closed the levels");
  require(matrixDistance(glMatrix(GL_MODELVIEW_MATRIX), identityMatrix()) == 0,
          "begin3D's identity survives the pops");

  // Sixteen levels at most; a push beyond level 15 is refused, a pop at the base ignored.
  for (int i = 0; i < 20; ++i) pushTransform();
  // After 20 pushes only 15 were accepted: level 15 and a GL stack depth of 16.
  require(engine3D.currentLevel == 15 && modelViewDepth() == 16, "the stack stops at level 15");
  for (int i = 0; i < 20; ++i) popTransform();
  require(engine3D.currentLevel == 0 && modelViewDepth() == 1, "pops stop at the base");
  pushTransform();
  popTransform();
  // The second pop finds the stack at its base and must change neither the level nor GL's depth.
  popTransform();
  require(engine3D.currentLevel == 0 && modelViewDepth() == 1, "two pops after one push");

  // setCamera starts level 0 again but keeps its extra matrices.
  BasicArray matrix;
  // A translation by (1, 2, 3) in GL's column-major order.
  fillFromList(matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  addMatrix(matrix);
  addRotation(10, 0, 1, 0);
  setPosition(4, 5, 6);
  addMatrix(matrix);
  addRotation(10, 0, 1, 0);
  // Two matrices were added around a setPosition, yet level 0 is expected to hold one afterwards,
  // with no rotations, position 0 and scale 1.
  setCamera(0, 0, 100, 0, 0, 0);
  const TransformLevel& base = engine3D.levels[0];
  require(base.rotationCount == 0 && base.position[0] == 0 && base.scale[0] == 1 &&
              base.matrixCount == 1,
          "level 0 after setCamera");
}

TEST(SceneGui, CameraEqualsGluLookAtAndSurvivesOpenLevels) {
  EXPECT_EXIT(runGame("3D", cameraAndStack), ::testing::ExitedWithCode(0), "");
}

void compositionMatchesGL() {
  startEngine3D();
  Varizevu3D& engine3D = *engine.engine3D;
  begin3D(1, 1000, 60);
  BasicArray shear;
  // A shear with a translation by (3, -2, 1) in its last column, so the composition includes a
  // matrix that is not a rotation.
  fillFromList(shear, {1, 0.5, 0, 0, 0, 1, 0, 0, 0.25, 0, 1, 0, 3, -2, 1, 1});
  setPosition(10, -4, 2);
  addRotation(30, 0, 1, 0);
  addRotation(-45, 1, 0.5, 0);
  setScale(1, 1, 1);  // forgets them again
  setPosition(10, -4, 2);
  addMatrix(shear);
  addRotation(30, 0, 1, 0);
  addRotation(-45, 1, 0.5, 0);
  pushTransform();
  setScale(2, 0.5, 3);
  addRotation(90, 0, 0, 1);
  pushTransform();
  setPosition(0, 7, 0);
  addRotation(12.5, 0.3, 0.4, 0.5);

  // GL's own transforms in the same order.
  glPushMatrix();
  // Starting from the identity inside the push leaves the camera out, so byGL is the transform
  // stack alone.
  glLoadIdentity();
  // Each level multiplies its matrices, then its translation, then its rotations, then its scale.
  // glRotatef multiplies on the right, so the reversed loop puts rotations[0] nearest the vertex,
  // making it the first rotation applied.
  for (int index = 0; index <= engine3D.currentLevel; ++index) {
    const TransformLevel& level = engine3D.levels[index];
    for (int k = 0; k < level.matrixCount; ++k) glMultMatrixf(level.matrices[k]);
    glTranslatef(level.position[0], level.position[1], level.position[2]);
    for (int k = level.rotationCount - 1; k >= 0; --k) {
      const LevelRotation& r = level.rotations[k];
      glRotatef(r.angle, r.x, r.y, r.z);
    }
    glScalef(level.scale[0], level.scale[1], level.scale[2]);
  }
  Matrix4d byGL = glMatrix(GL_MODELVIEW_MATRIX);
  glLoadIdentity();
  // Applying the stack to the identity should yield the composed matrix itself, to 1e-7.
  engine3D.applyTransformStack();
  Matrix4d applied = glMatrix(GL_MODELVIEW_MATRIX);
  // The pop puts the camera back for the tests that follow.
  glPopMatrix();
  Matrix4d composed = engine3D.transformMatrix();
  require(relativeDistance(composed, byGL) < 1e-6,
          "the CPU composition " + matrixText(composed) + " GL's " + matrixText(byGL));
  require(relativeDistance(applied, composed) < 1e-7, "applying the stack multiplies by it");
}

TEST(SceneGui, TheStackComposedOnTheCpuIsGLsOwnMatrix) {
  EXPECT_EXIT(runGame("3D", compositionMatchesGL), ::testing::ExitedWithCode(0), "");
}

void windowCoordinates() {
  startEngine3D();
  struct ViewportCase {
    const char* name;
    int x, y, width, height;
  };
  const ViewportCase viewports[] = {
      {"full screen", 0, 0, 0, 0},
      {"upper half", 0, 0, 1024, 384},
      {"lower half", 0, 384, 1024, 384},
      {"right half, middle", 512, 200, 512, 300},
  };
  const double points[][3] = {{0, 0, 0}, {10, -20, 30}, {-35, 12.5, -60}};
  // begin3D comes after each setViewport so the projection takes that viewport's aspect.
  for (const ViewportCase& v : viewports) {
    setViewport(v.x, v.y, v.width, v.height);
    begin3D(1, 1000, 60);
    setCamera(40, 30, 120, 0, 5, 0);
    Matrix4d modelView = glMatrix(GL_MODELVIEW_MATRIX);
    Matrix4d projection = glMatrix(GL_PROJECTION_MATRIX);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (const auto& p : points) {
      GLdouble winX, winY, winZ;
      gluProject(p[0], p[1], p[2], modelView.data(), projection.data(), viewport, &winX, &winY,
                 &winZ);
      double sx = -1, sy = -1, depth = -1;
      worldToScreen(p[0], p[1], p[2], sx, sy, depth);
      // gluProject counts y up from the bottom and worldToScreen counts it down from the top,
      // hence 768 - winY.
      require(std::fabs(sx - winX) < 1e-9 && std::fabs(sy - (768 - winY)) < 1e-9 &&
                  std::fabs(depth - winZ) < 1e-12,
              std::string(v.name) + ": worldToScreen " + std::to_string(sx) + ", " +
                  std::to_string(sy) + " gluProject " + std::to_string(winX) + ", " +
                  std::to_string(768 - winY));
      double x = 0, y = 0, z = 0;
      // Feeding the screen position and depth back must return the world point within 1e-6.
      screenToWorld(sx, sy, depth, x, y, z);
      require(
          std::fabs(x - p[0]) < 1e-6 && std::fabs(y - p[1]) < 1e-6 && std::fabs(z - p[2]) < 1e-6,
          std::string(v.name) + ": the way back lands on the point");
    }
  }
  // A point in the eye's plane has no window position: the outputs stay as they were.
  begin3D(1, 1000, 60);
  setCamera(0, 0, 100, 0, 0, 0);
  // The sentinels show whether anything was written. With the eye at z = 100 looking down -z, a
  // point at z = 100 lies in the eye's plane and gets clip w = 0.
  double sx = 7, sy = 8, depth = 9;
  worldToScreen(25, 10, 100, sx, sy, depth);
  require(sx == 7 && sy == 8 && depth == 9, "w = 0 leaves the outputs");
}

TEST(SceneGui, WorldToScreenIsGluProjectOnAnyViewportAndScreenToWorldItsInverse) {
  EXPECT_EXIT(runGame("3D", windowCoordinates), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
