// Axes, lines and points for debugging a 3D scene.
// Needs: the engine, the renderer's binding and drawing alpha, GL.
#include "gfx3d/debug_drawing.h"

#include <cmath>

#include "gfx3d/varizevu3d.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

constexpr float kMaxStrokeSize = 512.0f;
constexpr float kAxisLength = 20.0f;

// Each arrow as one line strip of eight vertices: the shaft, then the head drawn as two
// crossed triangles back to the tip.
constexpr float kAxisStrips[3][8][3] = {
    {{0, 0, 0},
     {1, 0, 0},
     {0.75f, 0.25f, 0},
     {0.75f, -0.25f, 0},
     {1, 0, 0},
     {0.75f, 0, 0.25f},
     {0.75f, 0, -0.25f},
     {1, 0, 0}},
    {{0, 0, 0},
     {0, 1, 0},
     {0, 0.75f, 0.25f},
     {0, 0.75f, -0.25f},
     {0, 1, 0},
     {0.25f, 0.75f, 0},
     {-0.25f, 0.75f, 0},
     {0, 1, 0}},
    {{0, 0, 0},
     {0, 0, 1},
     {0.25f, 0, 0.75f},
     {-0.25f, 0, 0.75f},
     {0, 0, 1},
     {0, 0.25f, 0.75f},
     {0, -0.25f, 0.75f},
     {0, 0, 1}},
};
constexpr float kAxisColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Texturing off on both units for the duration, through the binding cache, and the game's
// binding back afterwards.
class UntexturedScope {
 public:
  explicit UntexturedScope(OpenGLVarizevu& renderer) : kept_(renderer) {
    bindSlot(renderer, -1, -1, false);
  }

 private:
  KeptSlotBinding kept_;
};

// One line or point: colour material and smoothing on, the stroke size, then everything back.
template <typename Draw>
void drawStroke(Varizevu3D& engine3D, GLenum smoothing, void (*setSize)(GLfloat), int32_t colour,
                double size, Draw draw) {
  OpenGLVarizevu& renderer = *engine3D.renderer;
  glPushMatrix();
  glEnable(GL_COLOR_MATERIAL);
  setPackedColour(colour);
  glEnable(smoothing);
  {
    UntexturedScope untextured(renderer);
    setSize(clampedStrokeSize(size));
    draw();
    setSize(1.0f);
    glDisable(smoothing);
  }
  float alpha = renderer.drawingAlpha;
  glColor4f(alpha, alpha, alpha, alpha);
  glDisable(GL_COLOR_MATERIAL);
  glPopMatrix();
}

void lineWidth(GLfloat width) { glLineWidth(width); }
void pointSize(GLfloat size) { glPointSize(size); }

}  // namespace

float clampedStrokeSize(double size) {
  float value = static_cast<float>(size);
  if (!(value >= 1.0f)) return 1.0f;
  return value > kMaxStrokeSize ? kMaxStrokeSize : value;
}

void setPackedColour(int32_t colour) {
  glColor3f(static_cast<float>(colour & 0xFF) / 255.0f,
            static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 16) & 0xFF) / 255.0f);
}

void drawAxes(Varizevu3D& engine3D, double x, double y, double z) {
  UntexturedScope untextured(*engine3D.renderer);
  glPushMatrix();
  glLoadMatrixf(engine3D.cameraMatrix);
  glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  glScalef(kAxisLength, kAxisLength, kAxisLength);
  for (int axis = 0; axis < 3; ++axis) {
    glColor3fv(kAxisColours[axis]);
    glBegin(GL_LINE_STRIP);
    for (const auto& vertex : kAxisStrips[axis]) glVertex3fv(vertex);
    glEnd();
  }
  glPopMatrix();
}

void drawLine3D(Varizevu3D& engine3D, double x1, double y1, double z1, double x2, double y2,
                double z2, int32_t colour, double width) {
  drawStroke(engine3D, GL_LINE_SMOOTH, lineWidth, colour, width, [&] {
    glBegin(GL_LINES);
    glVertex3f(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1));
    glVertex3f(static_cast<float>(x2), static_cast<float>(y2), static_cast<float>(z2));
    glEnd();
  });
}

void drawPoint3D(Varizevu3D& engine3D, double x, double y, double z, int32_t colour, double size) {
  drawStroke(engine3D, GL_POINT_SMOOTH, pointSize, colour, size, [&] {
    glBegin(GL_POINTS);
    glVertex3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    glEnd();
  });
}

}  // namespace kestrum
