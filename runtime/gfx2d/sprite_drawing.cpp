// Drawing sprite slots: at a position, stretched, rotated and zoomed about the centre, and as a
// billboard facing the camera in 3D; and the game's drawing commands.
// Needs: the renderer's slot tables and binding, GL.
#include "gfx2d/sprite_drawing.h"

#include <cmath>

#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/sprite_slots.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// One textured quad, corners counter-clockwise from the bottom left on screen.
void texturedQuad(float left, float bottom, float right, float top, float s1, float t1) {
  // Texture coordinate (0, 0) goes on the bottom-left vertex because slot textures hold a sprite's
  // bottom row first. s1 and t1 are the image's share of its texture, so texture area past the
  // image is never sampled.
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(left, bottom);
  glTexCoord2f(s1, 0.0f);
  glVertex2f(right, bottom);
  glTexCoord2f(s1, t1);
  glVertex2f(right, top);
  glTexCoord2f(0.0f, t1);
  glVertex2f(left, top);
  glEnd();
}

}  // namespace

void drawSlotAt(OpenGLVarizevu& renderer, int slot, double x, double y) {
  bindSlot(renderer, slot, -1, false);
  float w = static_cast<float>(renderer.imageWidths[slot]);
  float h = static_cast<float>(renderer.imageHeights[slot]);
  // The game's y grows downward and GL's y grows upward here, so the top edge is the negated row
  // and the quad reaches down to top - h. For example, x 10.2, y 30 and a 16-pixel-high image give
  // left 11, top -30 and bottom -46.
  float left = ceilToPixel(x);
  float top = -ceilToPixel(y);
  // A 100-pixel-wide image held in a 128-pixel-wide texture gives s1 = 100 / 128 = 0.78125.
  texturedQuad(left, top - h, left + w, top, w / static_cast<float>(renderer.textureWidths[slot]),
               h / static_cast<float>(renderer.textureHeights[slot]));
}

void drawSlotStretched(OpenGLVarizevu& renderer, int slot, double x, double y, double width,
                       double height) {
  bindSlot(renderer, slot, -1, false);
  float left = ceilToPixel(x);
  float top = -ceilToPixel(y);
  // The target size is rounded up like the position, while the texture range stays the whole
  // image, so the image is scaled to fill width x height.
  float w = ceilToPixel(width);
  float h = ceilToPixel(height);
  texturedQuad(left, top - h, left + w, top,
               static_cast<float>(renderer.imageWidths[slot]) /
                   static_cast<float>(renderer.textureWidths[slot]),
               static_cast<float>(renderer.imageHeights[slot]) /
                   static_cast<float>(renderer.textureHeights[slot]));
}

void drawSlotTransformed(OpenGLVarizevu& renderer, int slot, double x, double y, double angle,
                         double zoom) {
  bindSlot(renderer, slot, -1, false);
  int w = renderer.imageWidths[slot];
  int h = renderer.imageHeights[slot];
  // These are the half extents of the zoomed quad, drawn about the origin: a 64 x 32 image at zoom
  // 2 gives a = 64 and b = 32.
  float a = static_cast<float>(zoom * w / 2.0);
  float b = static_cast<float>(zoom * h / 2.0);
  glPushMatrix();
  // The pivot is the centre of the unzoomed image placed at (x, y), halved with integer shifts, so
  // a 65-pixel width puts it 32 pixels right of x. Unlike drawSlotAt, x and y are not rounded up
  // here.
  glTranslatef(static_cast<float>(x) + static_cast<float>(w >> 1),
               -static_cast<float>(y) - static_cast<float>(h >> 1), 0.0f);
  glRotatef(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
  texturedQuad(-a, -b, a, b,
               static_cast<float>(w) / static_cast<float>(renderer.textureWidths[slot]),
               static_cast<float>(h) / static_cast<float>(renderer.textureHeights[slot]));
  glPopMatrix();
}

void drawSlotBillboard(OpenGLVarizevu& renderer, int slot, double x, double y, double z,
                       double scale) {
  KeptSlotBinding kept(renderer);
  bindSlot(renderer, slot, -1, false);
  GLfloat m[16];
  // When the model-view's upper 3 x 3 is a rotation, elements k * 4 and k * 4 + 1 (its first two
  // rows) are the camera's right and up axes in world space, so a quad built from them faces the
  // camera.
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  int w = renderer.imageWidths[slot];
  int h = renderer.imageHeights[slot];
  // The quad is 2 * scale * (w >> 2) wide and scale * (h >> 1) high: a 64 x 32 image at scale 1
  // gives 32 x 16 world units.
  float across = static_cast<float>(scale * (w >> 2));
  float up = static_cast<float>(scale * (h >> 1));
  float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  float hv[3];
  float vv[3];
  for (int k = 0; k < 3; ++k) {
    hv[k] = across * m[k * 4];
    vv[k] = up * m[k * 4 + 1];
  }
  float s1 = static_cast<float>(w) / static_cast<float>(renderer.textureWidths[slot]);
  float t1 = static_cast<float>(h) / static_cast<float>(renderer.textureHeights[slot]);
  // The bottom edge is centred on p and carries t 0; the top edge is offset by vv.
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(p[0] - hv[0], p[1] - hv[1], p[2] - hv[2]);
  glTexCoord2f(s1, 0.0f);
  glVertex3f(p[0] + hv[0], p[1] + hv[1], p[2] + hv[2]);
  glTexCoord2f(s1, t1);
  glVertex3f(p[0] + hv[0] + vv[0], p[1] + hv[1] + vv[1], p[2] + hv[2] + vv[2]);
  glTexCoord2f(0.0f, t1);
  glVertex3f(p[0] - hv[0] + vv[0], p[1] - hv[1] + vv[1], p[2] - hv[2] + vv[2]);
  glEnd();
}

// --- The game's commands ----------------------------------------------------------------

void drawSprite(double slot, double x, double y) {
  // checkedSlot runs before the renderer test, so a bad slot number is reported even when there is
  // no renderer.
  int number = checkedSlot(slot);
  if (engine.renderer != nullptr) drawSlotAt(*engine.renderer, number, x, y);
}

void drawSpriteStretched(double slot, double x, double y, double width, double height) {
  int number = checkedSlot(slot);
  if (engine.renderer != nullptr) drawSlotStretched(*engine.renderer, number, x, y, width, height);
}

void drawSpriteZoomed(double slot, double x, double y, double zoomX, double zoomY) {
  int number = checkedSlot(slot);
  OpenGLVarizevu* target = engine.renderer;
  if (target == nullptr) return;
  double w = target->imageWidths[number];
  double h = target->imageHeights[number];
  // fabs makes a negative zoom size the quad like a positive one. The position moves by half the
  // growth so the centre stays put: a 40-pixel width at zoomX 2 becomes 80, and x moves 20 to the
  // left.
  double zoomedWidth = std::fabs(w * zoomX);
  double zoomedHeight = std::fabs(h * zoomY);
  drawSlotStretched(*target, number, x - (zoomedWidth - w) / 2, y - (zoomedHeight - h) / 2,
                    zoomedWidth, zoomedHeight);
}

void drawSpriteRotated(double slot, double x, double y, double angle) {
  int number = checkedSlot(slot);
  if (engine.renderer != nullptr) drawSlotTransformed(*engine.renderer, number, x, y, angle, 1.0);
}

void drawSpriteRotoZoom(double slot, double x, double y, double angle, double zoom) {
  int number = checkedSlot(slot);
  if (engine.renderer != nullptr) drawSlotTransformed(*engine.renderer, number, x, y, angle, zoom);
}

}  // namespace kestrum
