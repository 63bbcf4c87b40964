// The 3D engine object: construction, the switch into and out of 3D, the camera, culling and
// the transform stack's GL side.
// Needs: the renderer (viewport, binding, entry points), camera arithmetic, transform stack,
// shader table, the stencil shadow pass, GL.
#include "gfx3d/varizevu3d.h"

#include <cmath>
#include <cstring>

#include "gfx3d/stencil_shadows.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// Until the first begin3D: a 1 .. 1000 depth range and a cone that culls nothing.
constexpr float kDefaultNear = 1.0f;
constexpr float kDefaultFar = 1000.0f;

void setVector(float (&v)[3], double x, double y, double z) {
  v[0] = static_cast<float>(x);
  v[1] = static_cast<float>(y);
  v[2] = static_cast<float>(z);
}

// GL's current model-view, projection and viewport, as the window conversions read them.
struct GLView {
  Matrix4d modelView;
  Matrix4d projection;
  GLViewport viewport;
};

GLView readGLView() {
  GLView view;
  glGetDoublev(GL_MODELVIEW_MATRIX, view.modelView.data());
  glGetDoublev(GL_PROJECTION_MATRIX, view.projection.data());
  glGetIntegerv(GL_VIEWPORT, view.viewport.data());
  return view;
}

}  // namespace

Varizevu3D::Varizevu3D(OpenGLVarizevu* owner) {
  currentShader = -1;
  std::memset(shaders, 0, sizeof shaders);
  shadowPass = 0;
  cullMode = 0;
  std::memset(levels, 0, sizeof levels);
  for (TransformLevel& level : levels) resetLevel(level);
  currentLevel = 0;
  Matrix4 identity = toFloatMatrix(identityMatrix());
  std::memcpy(cameraMatrix, identity.data(), sizeof cameraMatrix);
  textureOffsetU = textureOffsetV = 0.0f;
  lightMask = 0;
  sphereMapping = 0;
  renderer = owner;
  specialLightOn = 0;
  specialLightKind = 0;
  setVector(specialLightPosition, 0, 0, 0);
  // The camera of a fresh engine: at the origin, looking down -z, y up.
  setVector(up, 0, 1, 0);
  setVector(eye, 0, 0, 0);
  setVector(target, 0, 0, -1);
  cullTangent = widestCullTangent();
  nearPlane = kDefaultNear;
  farPlane = kDefaultFar;
  chosenCullMode = 0;
  modelMipmapping = 0;
  shaderSupportReported = 0;
}

Varizevu3D::~Varizevu3D() { releaseShaders(*this); }

void applyDefault3DState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  static constexpr GLenum kOff[] = {
      GL_FOG,          GL_LINE_SMOOTH,          GL_POINT_SMOOTH, GL_POLYGON_SMOOTH,
      GL_STENCIL_TEST, GL_POLYGON_OFFSET_POINT, GL_AUTO_NORMAL,  GL_NORMALIZE,
      GL_LIGHTING};
  for (GLenum capability : kOff) glDisable(capability);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

void Varizevu3D::begin3D(double near, double far, double fieldOfView) {
  // Closing a shadow pass leaves 2D over the whole screen; the 3D view keeps the viewport the
  // game had chosen.
  if (shadowPass != 0) {
    const int x = renderer->viewportX, y = renderer->viewportY;
    const int width = renderer->viewportWidth, height = renderer->viewportHeight;
    setShadowPass(0);
    renderer->applyViewport(x, y, width, height);
  }
  // The open levels' matrices come off first: popped after the new matrices were loaded, they
  // would bring back the old ones.
  closeTransformLevels();
  cullTangent = cullTangentFor(fieldOfView);
  setVector(up, 0, 1, 0);
  nearPlane = static_cast<float>(near);
  farPlane = static_cast<float>(far);

  ViewportBox box =
      viewportBoxFor(renderer->screenWidth, renderer->screenHeight, renderer->viewportX,
                     renderer->viewportY, renderer->viewportWidth, renderer->viewportHeight);
  glViewport(box.x, box.glBottom, box.width, box.height);
  ProjectionBox projection = projectionBoxFor(near, far, fieldOfView, box.width, box.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // GL refuses a box with a zero-sized side; the projection then stays the identity.
  if (projection.valid) {
    if (projection.perspective) {
      glFrustum(projection.left, projection.right, projection.bottom, projection.top,
                projection.nearPlane, projection.farPlane);
    } else {
      glOrtho(projection.left, projection.right, projection.bottom, projection.top,
              projection.nearPlane, projection.farPlane);
    }
  }
  if (!projection.perspective) cullTangent = widestCullTangent();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  bindSlot(*renderer, -1, -1, false);

  applyDefault3DState();
  glGetFloatv(GL_MODELVIEW_MATRIX, cameraMatrix);
  chosenCullMode = 0;
  applyCullMode(0);
  textureOffsetU = textureOffsetV = 0.0f;
  sphereMapping = 0;
  specialLightOn = 0;
  lightMask = 0;
}

void Varizevu3D::leave3D() {
  setShadowPass(0);
  renderer->applyViewport(0, 0, 0, 0);
}

void Varizevu3D::setShadowPass(int on) {
  uint8_t wanted = on != 0 ? 1 : 0;
  if (wanted == shadowPass) return;
  shadowPass = wanted;
  if (wanted != 0) {
    openShadowPass();
  } else {
    closeShadowPass(*renderer);
  }
}

void Varizevu3D::setCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                           double targetZ) {
  setVector(eye, eyeX, eyeY, eyeZ);
  setVector(target, targetX, targetY, targetZ);
  closeTransformLevels();
  Matrix4 view = lookAtMatrix(eye, target, up);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, cameraMatrix);
  // Level 0 starts again from the camera; extra matrices the game added to it stay.
  TransformLevel& base = levels[0];
  base.rotationCount = 0;
  base.scale[0] = base.scale[1] = base.scale[2] = 1.0f;
  base.position[0] = base.position[1] = base.position[2] = 0.0f;
}

void Varizevu3D::applyCullMode(int mode) {
  cullMode = static_cast<int8_t>(mode);
  if (mode == 0) {
    glDisable(GL_CULL_FACE);
  } else if (mode == 1) {
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
  } else if (mode == -1) {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
}

void Varizevu3D::setCulling(double mode) {
  // Not a number counts as below 0.
  chosenCullMode = mode == 0.0 ? 0 : (mode > 0.0 ? 1 : -1);
  applyCullMode(chosenCullMode);
}

void Varizevu3D::pushTransform() {
  // Level 15 is the last: a further push would write past the stack.
  if (currentLevel >= kTransformLevelCount - 1) return;
  ++currentLevel;
  resetLevel(levels[currentLevel]);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void Varizevu3D::popTransform() {
  if (currentLevel <= 0) return;
  --currentLevel;
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void Varizevu3D::closeTransformLevels() {
  glMatrixMode(GL_MODELVIEW);
  while (currentLevel >= 1) {
    --currentLevel;
    glPopMatrix();
  }
}

Matrix4d Varizevu3D::transformMatrix() const { return composeTransformStack(levels, currentLevel); }

void Varizevu3D::applyTransformStack() const {
  Matrix4 m = toFloatMatrix(transformMatrix());
  glMultMatrixf(m.data());
}

bool Varizevu3D::worldToScreen(double x, double y, double z, WindowPoint& out) const {
  GLView view = readGLView();
  return projectToWindow(view.modelView, view.projection, view.viewport, renderer->screenHeight, x,
                         y, z, out);
}

bool Varizevu3D::screenToWorld(double windowX, double windowY, double depth,
                               std::array<double, 3>& out) const {
  GLView view = readGLView();
  return unprojectFromWindow(view.modelView, view.projection, view.viewport, renderer->screenHeight,
                             windowX, windowY, depth, out);
}

}  // namespace kestrum
