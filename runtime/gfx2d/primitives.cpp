// 2D drawing primitives: clear, alpha mode, points, lines, rectangles, polygons and getPixel.
// Points, lines and rectangles are immediate-mode GL with the projection shifted by 3/8 of a
// pixel, so that integer positions hit pixel centres on every rasterizer.
// Needs: the renderer (drawing alpha, slot tables, binding), slot numbers, GL.
#include "gfx2d/primitives.h"

#include <algorithm>
#include <cmath>

#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/sprite_slots.h"
#include "platform/gl.h"
#include "renderer/image_record.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

constexpr size_t kFirstPolygonCapacity = 8;
constexpr size_t kGrowthStep = 128;
constexpr size_t kStartCapacity = 512;

PolygonBuffer thePolygonBuffer;

uint8_t scaledChannel(int value, float alpha) {
  float scaled = static_cast<float>(value) * alpha;
  return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

// The frame around points, lines and rectangles: the primitive's colour, no texture, no alpha
// test, pixel centres; afterwards the drawing alpha's colour and the saved binding return.
template <typename Draw>
void drawPrimitive(double colour, Draw draw) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return;
  float alpha = renderer->drawingAlpha;
  glDisable(GL_ALPHA_TEST);
  PrimitiveColour c = primitiveColour(saturateToInt32(colour), alpha);
  glColor4ub(c.red, c.green, c.blue, c.alpha);
  KeptSlotBinding kept(*renderer);
  bindSlot(*renderer, -1, -1, false);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(0.375f, 0.375f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
  draw();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glColor4f(alpha, alpha, alpha, alpha);
  glEnable(GL_ALPHA_TEST);
}

float toFloat(double value) { return static_cast<float>(value); }

}  // namespace

PolygonBuffer& polygonBuffer() { return thePolygonBuffer; }

PrimitiveColour primitiveColour(int32_t colour, float drawingAlpha) {
  PrimitiveColour c;
  c.red = scaledChannel(colour & 0xFF, drawingAlpha);
  c.green = scaledChannel((colour >> 8) & 0xFF, drawingAlpha);
  c.blue = scaledChannel((colour >> 16) & 0xFF, drawingAlpha);
  c.alpha = colour == kKeyColour ? 0 : scaledChannel(255, drawingAlpha);
  return c;
}

void clearScreen() {
  if (engine.renderer == nullptr) return;
  engine.renderer->freeBackground(0);
  glClear(GL_COLOR_BUFFER_BIT);
}

void setAlphaMode(double mode) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return;
  float value = static_cast<float>(mode);
  float alpha = 1.0f;
  if (value < 0.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    alpha = -value;
  } else if (value > 0.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    alpha = value;
  } else {
    glDisable(GL_BLEND);  // 0, and also a mode that is not a number
  }
  alpha = std::min(alpha, 1.0f);
  renderer->drawingAlpha = alpha;
  glColor4f(alpha, alpha, alpha, alpha);
}

void drawPoint(double x, double y, double colour) {
  drawPrimitive(colour, [&] {
    glBegin(GL_POINTS);
    glVertex2f(toFloat(x), -toFloat(y + 1));
    glEnd();
  });
}

void drawLine(double x1, double y1, double x2, double y2, double colour) {
  drawPrimitive(colour, [&] {
    glBegin(GL_LINES);
    glVertex2f(toFloat(x1), -toFloat(y1 + 1));
    glVertex2f(toFloat(x2), -toFloat(y2 + 1));
    glEnd();
    // GL leaves a line's last pixel out; the end point belongs to the line here.
    glBegin(GL_POINTS);
    glVertex2f(toFloat(x2), -toFloat(y2 + 1));
    glEnd();
  });
}

void drawRect(double x1, double y1, double x2, double y2, double colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The far edges grow by one so that both corner pixels are covered. It is always the larger
  // (or equal, second) value that grows: growing the first of two equal values would turn the
  // quad's corner order around and face culling would drop a one-pixel-wide rectangle.
  x2 += 1;
  y2 += 1;
  drawPrimitive(colour, [&] {
    glBegin(GL_QUADS);
    glVertex2f(toFloat(x1), -toFloat(y2));
    glVertex2f(toFloat(x2), -toFloat(y2));
    glVertex2f(toFloat(x2), -toFloat(y1));
    glVertex2f(toFloat(x1), -toFloat(y1));
    glEnd();
  });
}

double getPixel(double x, double y) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  int column = saturateToInt32(x);
  int row = saturateToInt32(y);
  // Outside the screen GL reads nothing and the bytes stay 0.
  uint8_t rgb[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(column, renderer->screenHeight - 1 - row, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return static_cast<double>(rgb[0] + rgb[1] * 256 + rgb[2] * 65536);
}

void beginPolygon(double slot) {
  int number = saturateToInt32(slot);
  // -1 (or any negative number) is an untextured polygon; past the table is an error.
  if (number >= kSpriteSlotCount) checkedSlot(slot);
  PolygonBuffer& buffer = thePolygonBuffer;
  buffer.slot = number < 0 ? -1 : number;
  if (buffer.vertices.size() < kFirstPolygonCapacity + 1) {
    buffer.vertices.resize(kFirstPolygonCapacity);
  }
  buffer.count = 0;
}

void addPolygonVertex(double x, double y, double textureX, double textureY, double colour) {
  OpenGLVarizevu* renderer = engine.renderer;
  PolygonBuffer& buffer = thePolygonBuffer;
  if (buffer.count == buffer.vertices.size()) {
    buffer.vertices.resize(buffer.vertices.empty() ? kStartCapacity
                                                   : buffer.vertices.size() + kGrowthStep);
  }
  float alpha = renderer != nullptr ? renderer->drawingAlpha : 1.0f;
  float textureWidth = 1.0f;
  float textureHeight = 1.0f;
  float imageHeight = 0.0f;
  if (renderer != nullptr && buffer.slot >= 0) {
    textureWidth = static_cast<float>(renderer->textureWidths[buffer.slot]);
    textureHeight = static_cast<float>(renderer->textureHeights[buffer.slot]);
    imageHeight = static_cast<float>(renderer->imageHeights[buffer.slot]);
  }
  int32_t number = saturateToInt32(colour);
  PolygonVertex& vertex = buffer.vertices[buffer.count++];
  vertex.x = static_cast<float>(saturateToInt32(x));
  vertex.y = static_cast<float>(-saturateToInt32(y));
  vertex.s = static_cast<float>(textureX) / textureWidth;
  vertex.t = (imageHeight - static_cast<float>(textureY)) / textureHeight;
  vertex.red = static_cast<float>(number & 0xFF) / 255.0f * alpha;
  vertex.green = static_cast<float>((number >> 8) & 0xFF) / 255.0f * alpha;
  vertex.blue = static_cast<float>((number >> 16) & 0xFF) / 255.0f * alpha;
  vertex.alpha = number == kKeyColour ? 0.0f : 1.0f;
}

void endPolygon() {
  OpenGLVarizevu* renderer = engine.renderer;
  PolygonBuffer& buffer = thePolygonBuffer;
  if (renderer == nullptr || buffer.count == 0) return;
  bindSlot(*renderer, buffer.slot, -1, false);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glShadeModel(GL_SMOOTH);
  const PolygonVertex* first = buffer.vertices.data();
  constexpr GLsizei kStride = sizeof(PolygonVertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, kStride, &first->x);
  if (buffer.slot >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, kStride, &first->s);
  }
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, kStride, &first->red);
  glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(buffer.count));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glShadeModel(GL_FLAT);
  glEnable(GL_TEXTURE_2D);
  forgetCachedGLState(*renderer);
  float alpha = renderer->drawingAlpha;
  glColor4f(alpha, alpha, alpha, alpha);
  glDisable(GL_DITHER);
  glDisable(GL_COLOR_MATERIAL);
}

}  // namespace kestrum
