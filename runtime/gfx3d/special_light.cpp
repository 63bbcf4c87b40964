// Bump mapping, cel shading with its ramp and outline, and the hooks that join them and the
// stencil shadows to model drawing.
// Needs: the engine, normals, the edge table, the renderer's binding and state guard, the
// vertex buffers, the stencil shadows, GL.
#include "gfx3d/special_light.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "gfx3d/special_light_hooks.h"
#include "gfx3d/stencil_shadows.h"
#include "gfx3d/varizevu3d.h"
#include "gfx3d/vertex_buffers.h"
#include "models/edge_table.h"
#include "models/mesh_normals.h"
#include "models/model_building.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// The values of engine3D.specialLightKind as setSpecialLight chooses them: index -1 gives bump, -3
// shadow, any other index cel.
constexpr int kBumpKind = 1;
constexpr int kCelKind = 2;
constexpr int kShadowKind = 3;
// A vector whose squared length is at or below this is left as it is, so a vertex lying on the
// light divides by nothing and gives L = (0, 0, 0).
constexpr float kTinySquare = 1e-7f;
// The vertices are interleaved, so every array is one field of MeshVertex read with the struct's
// size as stride.
constexpr GLsizei kStride = sizeof(MeshVertex);
// N.L is held inside the ramp: across its 16 texels, 0.05 * 16 = 0.8 and 0.95 * 16 = 15.2 texels
// from the left edge.
constexpr float kLowestIntensity = 0.05f;
constexpr float kHighestIntensity = 0.95f;

// base is only used to form GL array pointers, so the byte offset is added as an integer and
// nothing is read through it here.
const void* fieldAt(const MeshVertex* base, size_t offset) {
  return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normaliseUnlessTiny(float (&v)[3]) {
  float squared = dot(v, v);
  if (squared <= kTinySquare) return;
  float length = std::sqrt(squared);
  for (float& c : v) c /= length;
}

void directionToLight(const MeshVertex& vertex, const float (&light)[3], float (&out)[3]) {
  for (int axis = 0; axis < 3; ++axis) out[axis] = light[axis] - vertex.position[axis];
  normaliseUnlessTiny(out);
}

// Integer scaling, e.g. a channel of 200 at intensity 160 gives 200 * 160 / 255 = 125.
uint8_t scaledChannel(uint32_t entry, int shift, uint32_t intensity) {
  return static_cast<uint8_t>(((entry >> shift) & 0xFF) * intensity / 255);
}

// Coordinate arrays are per unit and chosen with clientActiveTexture, so both effects need that
// entry point as well as multitexturing.
bool hasTwoUnits(const GLExtensionFunctions& gl) {
  return hasMultitexture(gl) && gl.clientActiveTexture != nullptr;
}

// Ends with client unit 0 selected, whichever unit was set, so callers may set units in any order.
void setTextureCoordinates(const GLExtensionFunctions& gl, GLenum unit, const MeshVertex* base,
                           size_t offset) {
  gl.clientActiveTexture(unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, kStride, fieldAt(base, offset));
  gl.clientActiveTexture(GL_TEXTURE0_ARB);
}

// --- Preparation ---------------------------------------------------------------------------

void makeRampTexture(OpenGLVarizevu& renderer, MeshObjectX& part) {
  // The height grows with the colour count, e.g. 5 colours give 8 rows.
  int32_t height = rampHeightFor(part.colours.size());
  std::vector<uint8_t> texels = rampTexels(part.colours, height);
  GLStateGuard guard(renderer);
  // glBindTexture acts on the active unit, so unit 0 is selected before the new name is bound.
  if (hasMultitexture(renderer.gl)) renderer.gl.activeTexture(GL_TEXTURE0_ARB);
  // Rows of 16 RGBA bytes are read tightly packed from the first texel, whatever pixel-store state
  // an earlier upload left.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // s is clamped so the darkest and brightest ends never wrap into each other; t repeats, so with
  // 8 rows a colour index of 9 gives t = 9.5 / 8 = 1.1875 and reads row 1.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // t always falls on a row's centre, so linear filtering blends only along s, between
  // neighbouring intensities.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kRampWidth, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  part.rampTexture = name;
  // writeRampCoordinates uses this scale to turn a colour index into the centre of its row.
  part.rampScale = 1.0f / static_cast<float>(height);
}

// --- Texture setup ---------------------------------------------------------------------------

// Unit 0 combines the light's direction (the primary colour) with the normal map by DOT3; unit
// 1 multiplies in the colour texture. Both read u, v.
void setUpBumpMapping(const GLExtensionFunctions& gl, const MeshVertex* base) {
  glDisable(GL_LIGHTING);
  gl.activeTexture(GL_TEXTURE1_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gl.activeTexture(GL_TEXTURE0_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_DOT3_RGB_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  // The normal map and the colour texture share the u, v coordinates.
  setTextureCoordinates(gl, GL_TEXTURE1_ARB, base, offsetof(MeshVertex, u));
  setTextureCoordinates(gl, GL_TEXTURE0_ARB, base, offsetof(MeshVertex, u));
  // The work values hold vectors mapped into 0 .. 1; DOT3_RGB expands both its sources back to -1
  // .. 1 before taking their dot product.
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(3, GL_FLOAT, kStride, fieldAt(base, offsetof(MeshVertex, work)));
}

// The texture of the game's (or the slot's) slot A, whichever unit bindSlot gave it.
GLuint firstSlotTexture(const OpenGLVarizevu& renderer, const std::vector<uint32_t>* names) {
  int32_t slot = renderer.boundSlot;
  if (names != nullptr) {
    // A bound slot outside the slot's own table gives texture 0, which leaves unit 0 unbound.
    return slot < static_cast<int32_t>(names->size()) ? (*names)[static_cast<size_t>(slot)] : 0;
  }
  if (slot >= kSpriteSlotCount) return 0;
  // Column 1 is read when the slot was bound mipmapped, column 0 otherwise.
  return renderer.textureNames[slot][renderer.boundMipmapped != 0 ? 1 : 0];
}

// Unit 1 looks the ramp up at (s, t); unit 0 keeps the game's slot A texture at u, v.
void setUpCelShading(const OpenGLVarizevu& renderer, const SpecialLightDraw& draw,
                     const MeshVertex* base) {
  const GLExtensionFunctions& gl = renderer.gl;
  gl.activeTexture(GL_TEXTURE1_ARB);
  glBindTexture(GL_TEXTURE_2D, draw.part.rampTexture);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // The ramp's s and t are stored in the binormal field by writeRampCoordinates.
  setTextureCoordinates(gl, GL_TEXTURE1_ARB, base, offsetof(MeshVertex, binormal));
  gl.activeTexture(GL_TEXTURE0_ARB);
  // With no slot bound, unit 0 has texturing off, and only the ramp lights the part.
  if (renderer.boundSlot < 0) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glBindTexture(GL_TEXTURE_2D, firstSlotTexture(renderer, draw.textureNames));
  glEnable(GL_TEXTURE_2D);
  setTextureCoordinates(gl, GL_TEXTURE0_ARB, base, offsetof(MeshVertex, u));
}

}  // namespace

// --- Pure parts ------------------------------------------------------------------------------

int32_t rampHeightFor(size_t colourCount) {
  // Examples: 0 colours give 1 row, 5 give 8, 256 give 256, and 300 are capped at 256.
  size_t rows = std::min(colourCount, kRampRowsUsable);
  int32_t height = 1;
  while (static_cast<size_t>(height) < rows) height *= 2;
  return height;
}

std::vector<uint8_t> rampTexels(const std::vector<uint32_t>& colours, int32_t height) {
  std::vector<uint8_t> texels;
  texels.reserve(static_cast<size_t>(height) * kRampWidth * 4);
  for (int32_t row = 0; row < height; ++row) {
    size_t at = static_cast<size_t>(row);
    bool hasEntry = !colours.empty();
    // A row past the end of the table takes entry 0; an empty table gives every row
    // kTrianglesCode.
    uint32_t entry = hasEntry ? colours[at < colours.size() ? at : 0] : kTrianglesCode;
    for (uint8_t level : kRampIntensities) {
      uint32_t intensity = level;
      if (isColourless(entry)) {
        texels.insert(texels.end(), {level, level, level, 255});
      } else {
        // Bits 0-7 go to red, 8-15 to green and 16-23 to blue, each scaled by the row's intensity.
        texels.insert(texels.end(),
                      {scaledChannel(entry, 0, intensity), scaledChannel(entry, 8, intensity),
                       scaledChannel(entry, 16, intensity), 255});
      }
    }
  }
  // height rows of kRampWidth texels with 4 bytes each, e.g. 8 * 16 * 4 = 512 bytes.
  return texels;
}

void lightInModelSpace(const Matrix4d& model, const float (&light)[3], float (&out)[3]) {
  Matrix4d inverse;
  if (!invertMatrix(model, inverse)) {
    // Rᵀ (light - t): the rotation undone and the translation taken back.
    for (int row = 0; row < 3; ++row) {
      double sum = 0;
      // model[row * 4 + k] is entry k of column row, so summing over k multiplies by the
      // rotation's transpose; model[12 .. 14] hold the translation.
      for (int k = 0; k < 3; ++k) sum += model[row * 4 + k] * (light[k] - model[12 + k]);
      out[row] = static_cast<float>(sum);
    }
    return;
  }
  // A w of 1 lets the inverse's translation act on the light.
  std::array<double, 4> p = transformVector(inverse, {light[0], light[1], light[2], 1.0});
  for (int axis = 0; axis < 3; ++axis) out[axis] = static_cast<float>(p[axis]);
}

void writeBumpVectors(std::vector<MeshVertex>& vertices, const float (&light)[3]) {
  for (MeshVertex& vertex : vertices) {
    float l[3];
    directionToLight(vertex, light, l);
    // -1 .. 1 is mapped to 0 .. 1 so it fits a colour, e.g. L along the normal gives (0.5, 0.5, 1)
    // when tangent and binormal are perpendicular to it.
    vertex.work[0] = dot(vertex.tangent, l) * 0.5f + 0.5f;
    vertex.work[1] = dot(vertex.binormal, l) * 0.5f + 0.5f;
    vertex.work[2] = dot(vertex.normal, l) * 0.5f + 0.5f;
  }
}

void writeRampCoordinates(std::vector<MeshVertex>& vertices, const float (&light)[3],
                          float rampScale) {
  for (MeshVertex& vertex : vertices) {
    float l[3];
    directionToLight(vertex, light, l);
    float n[3] = {vertex.normal[0], vertex.normal[1], vertex.normal[2]};
    normaliseUnlessTiny(n);
    float intensity = dot(n, l);
    // Not a number (a normal of infinities) counts as the darkest.
    if (!(intensity >= kLowestIntensity)) intensity = kLowestIntensity;
    if (intensity > kHighestIntensity) intensity = kHighestIntensity;
    vertex.binormal[0] = intensity;
    // Each vertex reads the centre of its colour's row, e.g. colour index 3 with 8 rows gives t =
    // 3.5 / 8 = 0.4375.
    vertex.binormal[1] = (static_cast<float>(vertex.colourIndex) + 0.5f) * rampScale;
  }
}

float outlineWidth(const Varizevu3D& engine3D, const Matrix4d& model, const MeshFrame& shown) {
  // The eye in the model's space as a rigid motion would take it: Rᵀ (eye - t). A scale s
  // multiplies that distance by s; the division by the y scale's square turns it into the
  // model's units again.
  double distanceSquared = 0;
  for (int row = 0; row < 3; ++row) {
    double e = 0;
    for (int k = 0; k < 3; ++k) e += model[row * 4 + k] * (engine3D.eye[k] - model[12 + k]);
    double d = e - shown.centre[row];
    distanceSquared += d * d;
  }
  // For example a distance of 100 with cullTangent 1 gives a width of 100 * 1 * 0.003 = 0.3.
  float width = static_cast<float>(std::sqrt(distanceSquared)) * engine3D.cullTangent * 0.003f;
  for (int level = 0; level <= engine3D.currentLevel && level < kTransformLevelCount; ++level) {
    float scaleY = engine3D.levels[level].scale[1];
    // A y scale of 2 on one level divides the width by 4.
    width /= scaleY * scaleY;
  }
  // A width that is not a number or infinite (a y scale of 0) fails this test too, so no outline
  // is drawn.
  if (!(width <= shown.radius * 0.125f)) return 0.0f;
  // The floor keeps a width that was drawn from reaching 0, the value that means no outline.
  return std::max(width, 1e-7f);
}

// --- The hooks -------------------------------------------------------------------------------

void setSpecialLight(Varizevu3D& engine3D, int32_t index, float x, float y, float z, float spot) {
  // A spot of 0 switches the light off but still records the kind and position.
  bool on = spot != 0.0f;
  engine3D.specialLightOn = on ? 1 : 0;
  engine3D.specialLightPosition[0] = x;
  engine3D.specialLightPosition[1] = y;
  engine3D.specialLightPosition[2] = z;
  // setShadowPass is called only for -3; choosing another kind does not change the pass.
  if (index == -3) {
    engine3D.specialLightKind = kShadowKind;
    engine3D.setShadowPass(on ? 1 : 0);
  } else {
    engine3D.specialLightKind = index == -1 ? kBumpKind : kCelKind;
  }
}

// A volume is cast only while the light is on, of the shadow kind, inside a shadow pass, and with
// multitexturing.
bool castsShadowVolume(const Varizevu3D& engine3D) {
  return engine3D.specialLightOn != 0 && engine3D.specialLightKind == kShadowKind &&
         engine3D.shadowPass != 0 && hasMultitexture(engine3D.renderer->gl);
}

bool prepareSpecialLight(SpecialLightDraw& draw) {
  Varizevu3D& engine3D = draw.engine3D;
  MeshObjectX& part = draw.part;
  // The light is carried into the space of the current transform at every draw, so each part is
  // lit where its placement puts it.
  lightInModelSpace(engine3D.transformMatrix(), engine3D.specialLightPosition, draw.light);
  switch (engine3D.specialLightKind) {
    case kBumpKind:
      computeNormals(part, true, smoothingMode() == 2, true);
      return true;
    case kShadowKind:
      // A volume needs no normals: computing them here would give a model whose normals came
      // from its file flat ones, and change how it is lit once it has cast a shadow.
      if (part.edges.empty()) buildEdgeTable(part);
      if (castsShadowVolume(engine3D)) {
        drawShadowVolume(engine3D, part, draw.frames, draw.light);
        return false;
      }
      // Outside a pass no volume has anywhere to go, and the model is drawn as it is. Inside
      // one without multitexturing, drawing it plain would only mark the stencil where it lies.
      return engine3D.shadowPass == 0;
    default:
      computeNormals(part, true, false, false);
      // The ramp is made once, on the first cel-shaded draw of a part.
      if (part.rampTexture == 0) makeRampTexture(*engine3D.renderer, part);
      return true;
  }
}

void writeSpecialLightValues(SpecialLightDraw& draw) {
  switch (draw.engine3D.specialLightKind) {
    case kBumpKind:
      writeBumpVectors(draw.part.vertices, draw.light);
      break;
    case kCelKind:
      writeRampCoordinates(draw.part.vertices, draw.light, draw.part.rampScale);
      break;
    default:
      break;
  }
}

bool setUpSpecialLightTextures(SpecialLightDraw& draw, const MeshVertex* arrays) {
  const OpenGLVarizevu& renderer = *draw.engine3D.renderer;
  // Without two texture units no special texturing is set up, and false is the answer.
  if (!hasTwoUnits(renderer.gl)) return false;
  switch (draw.engine3D.specialLightKind) {
    case kBumpKind:
      setUpBumpMapping(renderer.gl, arrays);
      return true;
    case kCelKind:
      setUpCelShading(renderer, draw, arrays);
      return true;
    default:
      return false;
  }
}

void drawSpecialLightOutline(SpecialLightDraw& draw) {
  Varizevu3D& engine3D = draw.engine3D;
  // Only cel shading draws an outline, and only while a cull mode is chosen.
  if (engine3D.specialLightKind != kCelKind || engine3D.cullMode == 0) return;
  MeshObjectX& part = draw.part;
  const MeshFrame& shown = part.frames[static_cast<size_t>(draw.frames.to)];
  float width = outlineWidth(engine3D, engine3D.transformMatrix(), shown);
  if (width == 0.0f || part.vertices.empty()) return;

  // The back faces, pushed out along their normals.
  for (MeshVertex& vertex : part.vertices) {
    // The part's vertices are moved in place by width along each normal.
    for (int axis = 0; axis < 3; ++axis) vertex.position[axis] += vertex.normal[axis] * width;
  }
  OpenGLVarizevu& renderer = *engine3D.renderer;
  const GLExtensionFunctions& gl = renderer.gl;
  int chosen = engine3D.cullMode;
  // The negated mode is applied for the outline pass, and the chosen mode comes back at the end.
  engine3D.applyCullMode(-chosen);
  // The positions have just changed, so they are handed over as streamed data.
  const MeshVertex* base = bindVertexSource(gl, part, VertexStore::kStreamed, part.vertices.data(),
                                            part.vertices.size());
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, kStride, fieldAt(base, offsetof(MeshVertex, position)));
  // Both units' texturing is turned off, so the outline is the flat colour set below.
  if (hasTwoUnits(gl)) {
    gl.activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    gl.activeTexture(GL_TEXTURE0_ARB);
  }
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  // LEQUAL lets the outline pass where its depth equals what is already drawn; LESS is set again
  // after the draw.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  // With the alpha at 1, blending writes plain black.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(part.vertices.size()));
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glDisableClientState(GL_VERTEX_ARRAY);
  // The vertex source bound above is released before the cull mode is restored.
  unbindVertexSource(gl);
  engine3D.applyCullMode(chosen);
}

}  // namespace kestrum
