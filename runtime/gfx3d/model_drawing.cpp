// Model drawing: the slot's parts, and each part's sequence from the frame choice to the GL
// state handed back.
// Needs: the engine, the model slots, the frame choice, the view cone, the vertex blending and
// buffers, the renderer's binding and entry points, the special light's hooks, GL.
#include "gfx3d/model_drawing.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "gfx3d/special_light_hooks.h"
#include "gfx3d/varizevu3d.h"
#include "gfx3d/vertex_blending.h"
#include "gfx3d/vertex_buffers.h"
#include "gfx3d/view_cone.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

constexpr GLsizei kStride = sizeof(MeshVertex);

// The address of a field of the first vertex, as GL's array pointers take it: an offset into
// the bound buffer when base is null. Computed on integers, since base may be null.
const void* fieldAt(const MeshVertex* base, size_t offset) {
  return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}

// Both texture units, with their client arrays.
bool hasTwoUnits(const GLExtensionFunctions& gl) {
  return hasMultitexture(gl) && gl.clientActiveTexture != nullptr;
}

void setDrawingAlphaColour(const OpenGLVarizevu& renderer) {
  float alpha = renderer.drawingAlpha;
  glColor4f(alpha, alpha, alpha, alpha);
}

// Texture unit 0 active for the server and the client arrays.
void selectFirstUnit(const GLExtensionFunctions& gl) {
  if (!hasTwoUnits(gl)) return;
  gl.activeTexture(GL_TEXTURE0_ARB);
  gl.clientActiveTexture(GL_TEXTURE0_ARB);
}

// What GL draws a part from: frame F's list as it is stored, the working vertices, or vertices
// already written into the bound streamed buffer.
struct VertexSource {
  const MeshVertex* vertices;
  size_t count;
  VertexStore store;
  bool written;
};

VertexSource chooseVertexSource(Varizevu3D& engine3D, SpecialLightDraw& special,
                                bool specialEffects) {
  MeshObjectX& part = special.part;
  const FrameChoice& frames = special.frames;
  const std::vector<MeshVertex>& from = part.frames[static_cast<size_t>(frames.from)].triangles;
  float offsetU = engine3D.textureOffsetU;
  float offsetV = engine3D.textureOffsetV;
  bool asStored = !specialEffects && frames.blend == 0.0f && offsetU == 0.0f && offsetV == 0.0f;
  if (asStored) {
    return {from.data(), from.size(),
            frames.from == 0 ? VertexStore::kStatic : VertexStore::kStreamed, false};
  }
  const std::vector<MeshVertex>& to = part.frames[static_cast<size_t>(frames.to)].triangles;
  // Without a special light nothing reads the blended pose back: it goes straight into the
  // streamed buffer, written once.
  if (!specialEffects) {
    const GLExtensionFunctions& gl = engine3D.renderer->gl;
    if (MeshVertex* mapped = mapStreamedStore(gl, part, from.size())) {
      blendVertices(from.data(), from.size(), to.data(), to.size(), frames.blend, offsetU, offsetV,
                    mapped);
      if (unmapStreamedStore(gl)) return {nullptr, from.size(), VertexStore::kStreamed, true};
    }
  }
  blendWorkingVertices(from, to, frames.blend, offsetU, offsetV, part.vertices);
  if (specialEffects) writeSpecialLightValues(special);
  return {part.vertices.data(), part.vertices.size(), VertexStore::kStreamed, false};
}

// The ordinary texture coordinates: u, v on unit 0 while the game's (or the slot's) slot A is
// bound, and on unit 1 too while a second texture is bound there. True when unit 1 got them.
bool setUpTextureCoordinates(const OpenGLVarizevu& renderer, const MeshVertex* base) {
  if (renderer.boundSlot < 0) return false;
  const GLExtensionFunctions& gl = renderer.gl;
  const void* coordinates = fieldAt(base, offsetof(MeshVertex, u));
  bool secondUnit = hasTwoUnits(gl) && renderer.boundSlotUnit1 >= 0;
  if (secondUnit) {
    gl.clientActiveTexture(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, kStride, coordinates);
    gl.clientActiveTexture(GL_TEXTURE0_ARB);
  }
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, kStride, coordinates);
  return secondUnit;
}

void setUpVertexColours(const MeshObjectX& part, const MeshVertex* base) {
  if (part.hasVertexColours == 0) return;
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(3, GL_FLOAT, kStride, fieldAt(base, offsetof(MeshVertex, red)));
}

void setUpNormals(const MeshVertex* base, bool normalise) {
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, kStride, fieldAt(base, offsetof(MeshVertex, normal)));
  if (normalise) glEnable(GL_NORMALIZE);
}

void startSphereMapping() {
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
}

void endSphereMapping() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

// Every client array off (unit 1's too when it had one), no buffer bound, no renormalisation.
// The 2D polygons draw from client arrays of their own: an array left on here would be read
// with them.
void switchArraysOff(const GLExtensionFunctions& gl, bool secondUnit) {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (secondUnit && hasTwoUnits(gl)) {
    gl.clientActiveTexture(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.clientActiveTexture(GL_TEXTURE0_ARB);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_NORMALIZE);
  unbindVertexSource(gl);
}

// Both units back to MODULATE after an effect combined them otherwise, unit 0 active. (Nothing
// else sets a texture environment, and a unit switch costs the driver a texture revalidation
// at the next draw, so ordinary draws leave them alone.)
void resetTextureEnvironments(const GLExtensionFunctions& gl) {
  if (!hasMultitexture(gl)) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return;
  }
  gl.activeTexture(GL_TEXTURE1_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gl.activeTexture(GL_TEXTURE0_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace

bool needsNormalisation(const Matrix4d& model, bool blended) {
  if (blended) return true;
  // Columns of the 3 x 3 part: unit length and at right angles for a rotation.
  constexpr double kTolerance = 1e-5;
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      double product = model[i * 4] * model[j * 4] + model[i * 4 + 1] * model[j * 4 + 1] +
                       model[i * 4 + 2] * model[j * 4 + 2];
      double wanted = i == j ? 1.0 : 0.0;
      if (!(std::fabs(product - wanted) <= kTolerance)) return true;
    }
  }
  return false;
}

void drawModel(Varizevu3D& engine3D, int32_t slot, const FrameRequest& request) {
  drawSlot(engine3D, modelSlot(slot), request);
}

void drawSlot(Varizevu3D& engine3D, ModelSlot& slot, const FrameRequest& request) {
  OpenGLVarizevu& renderer = *engine3D.renderer;
  if (slot.multiPart != 0) {
    int32_t unit0 = renderer.boundSlot;
    int32_t unit1 = renderer.boundSlotUnit1;
    bool mipmapped = renderer.boundMipmapped != 0;
    const std::vector<uint32_t>* names = slot.textures.empty() ? nullptr : &slot.textures;
    for (MeshObjectX& part : slot.parts) {
      if (names != nullptr) {
        bindTextureTable(renderer, names->data(), static_cast<int>(names->size()), part.textureA,
                         part.textureB);
      } else {
        bindSlot(renderer, -1, -1, false);
      }
      drawPart(engine3D, part, request, names);
    }
    bindSlot(renderer, unit0, unit1, mipmapped);
    return;
  }
  if (slot.parts.empty()) return;
  // The binding the renderer records, sent again if something bound textures past the cache
  // (free when nothing did).
  restoreSlotBinding(renderer);
  drawPart(engine3D, slot.parts[0], request, nullptr);
}

void drawPart(Varizevu3D& engine3D, MeshObjectX& part, const FrameRequest& request,
              const std::vector<uint32_t>* textureNames) {
  if (part.frames.empty() || part.frames[0].packed.empty()) return;
  FrameChoice frames = chooseFrames(request, static_cast<int32_t>(part.frames.size()));

  // The view cone, before any per-vertex work.
  const Matrix4d model = engine3D.transformMatrix();
  const MeshFrame& shown = part.frames[static_cast<size_t>(frames.to)];
  const Matrix4d modelView = multiplyMatrices(toDoubleMatrix(engine3D.cameraMatrix), model);
  // A shadow caster out of view may still cast its shadow into it.
  if (!castsShadowVolume(engine3D) &&
      !sphereInViewCone(modelView, shown.centre, shown.radius, engine3D.cullTangent)) {
    return;
  }

  OpenGLVarizevu& renderer = *engine3D.renderer;
  const GLExtensionFunctions& gl = renderer.gl;
  setDrawingAlphaColour(renderer);

  SpecialLightDraw special{engine3D, part, frames, textureNames};
  bool specialEffects = engine3D.specialLightOn != 0 && hasMultitexture(gl);
  if (engine3D.specialLightOn != 0 && !prepareSpecialLight(special)) return;
  if (part.vertices.empty()) part.build();

  selectFirstUnit(gl);
  VertexSource source = chooseVertexSource(engine3D, special, specialEffects);
  if (source.count == 0) return;
  // The effects may give unit 1 an array of its own; what they set of units, combiners and
  // lighting is undone when the guard ends, after the outline. It starts before the part's
  // arrays are set, so that leaving it brings back no array buffer and no arrays, not the part's.
  std::optional<GLStateGuard> effectState;
  if (specialEffects) effectState.emplace(renderer);
  const MeshVertex* base =
      source.written ? nullptr
                     : bindVertexSource(gl, part, source.store, source.vertices, source.count);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, kStride, fieldAt(base, offsetof(MeshVertex, position)));
  bool secondUnit = specialEffects;
  if (!(specialEffects && setUpSpecialLightTextures(special, base))) {
    secondUnit = setUpTextureCoordinates(renderer, base);
    setUpVertexColours(part, base);
  }

  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  Matrix4 placement = toFloatMatrix(model);
  glMultMatrixf(placement.data());

  bool normals = engine3D.lightMask != 0 || engine3D.sphereMapping != 0;
  bool blended = frames.blend != 0.0f && frames.from != frames.to;
  if (normals) setUpNormals(base, needsNormalisation(model, blended));
  if (engine3D.sphereMapping != 0) startSphereMapping();

  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(source.count));

  if (engine3D.sphereMapping != 0) endSphereMapping();
  switchArraysOff(gl, secondUnit);
  if (specialEffects) drawSpecialLightOutline(special);
  glPopMatrix();
  if (effectState) {
    effectState.reset();
    resetTextureEnvironments(gl);
  }
  setDrawingAlphaColour(renderer);
  glFlush();
}

}  // namespace kestrum
