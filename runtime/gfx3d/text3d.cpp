// 3D text: camera-facing character quads, or screen text at a projected point.
// Needs: the font slots and 2D text drawer, the renderer's tables and binding, GL.
#include "gfx3d/text3d.h"

#include <cstring>

#include "gfx2d/bitmap_font.h"
#include "gfx3d/matrix_math.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// Characters on a quad facing the camera: right and up are the model-view's first two rows,
// both of the cell width, so characters are square in space.
void drawFacingText(OpenGLVarizevu& renderer, int slot, const char* text, size_t length,
                    const GLfloat (&modelView)[16], double x, double y, double z, double scale) {
  int w = renderer.imageWidths[slot];
  int h = renderer.imageHeights[slot];
  if (w <= 0 || h <= 0 || renderer.textureWidths[slot] <= 0 || renderer.textureHeights[slot] <= 0)
    return;  // an empty font slot shows nothing
  bindSlot(renderer, slot, -1, false);
  FontCells cells = fontCellsFor(w, h);
  float du = static_cast<float>(w) / static_cast<float>(renderer.textureWidths[slot]) / 16.0f;
  float dv = static_cast<float>(h) / static_cast<float>(renderer.textureHeights[slot]) /
             static_cast<float>(cells.rows);
  float e = static_cast<float>(scale * (w >> 4));
  float right[3];
  float up[3];
  for (int k = 0; k < 3; ++k) {
    right[k] = modelView[k * 4] * e;
    up[k] = modelView[k * 4 + 1] * e;
  }
  float half = static_cast<float>(length) * 0.5f;
  float corner[3] = {static_cast<float>(x) - half * right[0],
                     static_cast<float>(y) - half * right[1],
                     static_cast<float>(z) - half * right[2]};
  glBegin(GL_QUADS);
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
    int k = *at % cells.codes;
    float s0 = du * static_cast<float>(k % 16);
    float t0 = dv * static_cast<float>(cells.rows - 1 - k / 16);
    glTexCoord2f(s0, t0);
    glVertex3f(corner[0], corner[1], corner[2]);
    glTexCoord2f(s0 + du, t0);
    glVertex3f(corner[0] + right[0], corner[1] + right[1], corner[2] + right[2]);
    glTexCoord2f(s0 + du, t0 + dv);
    glVertex3f(corner[0] + right[0] + up[0], corner[1] + right[1] + up[1],
               corner[2] + right[2] + up[2]);
    glTexCoord2f(s0, t0 + dv);
    glVertex3f(corner[0] + up[0], corner[1] + up[1], corner[2] + up[2]);
    for (int c = 0; c < 3; ++c) corner[c] += right[c];
  }
  glEnd();
}

// Screen text: the point's projection in the viewport, then the 2D drawer over the viewport,
// centred and standing on the point, at the point's depth.
void drawScreenText(OpenGLVarizevu& renderer, int font, const char* text, size_t length, double x,
                    double y, double z) {
  Matrix4d modelView;
  Matrix4d projection;
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::array<double, 4> clip =
      transformVector(projection, transformVector(modelView, {x, y, z, 1.0}));
  if (clip[3] == 0.0) return;
  double nx = clip[0] / clip[3];
  double ny = clip[1] / clip[3];
  double nz = clip[2] / clip[3];
  double windowX = viewport[0] + (nx + 1.0) * viewport[2] / 2.0;
  double windowY = viewport[3] - (viewport[1] + viewport[3] * (ny + 1.0) / 2.0);
  int slot = kFirstFontSlot + font;
  int w = renderer.imageWidths[slot];
  int h = renderer.imageHeights[slot];

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, viewport[2], -static_cast<double>(viewport[3]), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  drawTextAt(renderer, font, text,
             windowX - static_cast<double>(length) * (w >> 4) / 2.0 - viewport[0],
             viewport[1] + windowY - (h >> 3), -nz);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void drawText3d(OpenGLVarizevu& renderer, int font, const char* text, double x, double y, double z,
                double scale) {
  if (font < 0 || font >= kFontCount || text == nullptr) return;
  // Models drawn next use the textures the game chose, not the font.
  KeptSlotBinding kept(renderer);
  bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  if (culling) glDisable(GL_CULL_FACE);
  GLfloat modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  size_t length = std::strlen(text);
  if (scale != 0.0) {
    drawFacingText(renderer, kFirstFontSlot + font, text, length, modelView, x, y, z, scale);
  } else {
    drawScreenText(renderer, font, text, length, x, y, z);
  }
  if (culling) glEnable(GL_CULL_FACE);
}

}  // namespace kestrum
