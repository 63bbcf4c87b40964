// The shadow pass and the shadow volumes.
// Needs: the engine, the edge table, the vertex blending and buffers, the renderer, GL.
#include "gfx3d/stencil_shadows.h"

#include <algorithm>

#include "gfx3d/varizevu3d.h"
#include "gfx3d/vertex_blending.h"
#include "gfx3d/vertex_buffers.h"
#include "models/edge_table.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// The darkening draws colour 0 at a drawing alpha of 0.5: alpha byte 0.5 * 255 truncated, so
// a shadowed channel c becomes c * 128 / 255.
constexpr GLubyte kShadowAlpha = 127;

// The volumes of one frame's casters are built here, one after the other (main thread only).
std::vector<VolumeVertex>& volumeScratch() {
  static std::vector<VolumeVertex> scratch;
  return scratch;
}

VolumeVertex pointAt(const float* p) { return {p[0], p[1], p[2], 1.0f}; }

VolumeVertex awayFrom(const float* p, const float (&light)[3]) {
  return {p[0] - light[0], p[1] - light[1], p[2] - light[2], 0.0f};
}

// Nothing but depth-tested stencil writes: no lighting, texturing, fog, alpha test, blending or
// shader program; no client array but the one about to be set; no colour or depth writes.
void startStencilOnlyDrawing(const GLExtensionFunctions& gl) {
  static constexpr GLenum kOff[] = {
      GL_LIGHTING,      GL_FOG,           GL_ALPHA_TEST,         GL_BLEND,
      GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_POLYGON_OFFSET_FILL};
  for (GLenum capability : kOff) glDisable(capability);
  if (hasMultitexture(gl)) {
    gl.activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    gl.activeTexture(GL_TEXTURE0_ARB);
    if (gl.clientActiveTexture != nullptr) {
      gl.clientActiveTexture(GL_TEXTURE1_ARB);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      gl.clientActiveTexture(GL_TEXTURE0_ARB);
    }
  }
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (gl.useProgramObject != nullptr) gl.useProgramObject(0);
  unbindVertexSource(gl);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(~0u);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Whether a placement mirrors (turns clockwise into counter-clockwise on the screen).
bool mirrors(const Matrix4d& m) {
  double determinant = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
                       m[8] * (m[1] * m[6] - m[2] * m[5]);
  return determinant < 0.0;
}

// Both passes of a volume: its front faces add one, its back faces take one away.
void countVolume(const std::vector<VolumeVertex>& volume, bool mirrored) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(4, GL_FLOAT, sizeof(VolumeVertex), volume.data());
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glEnable(GL_CULL_FACE);
  glFrontFace(mirrored ? GL_CCW : GL_CW);
  const GLsizei count = static_cast<GLsizei>(volume.size());
  glCullFace(GL_BACK);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glCullFace(GL_FRONT);
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
}

GLint stencilBits() {
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  return bits;
}

void clearStencil() {
  glStencilMask(~0u);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
}

// A quad over the whole screen, black at half alpha, where the stencil is not 0.
void darkenShadowedPixels(OpenGLVarizevu& renderer) {
  GLStateGuard guard(renderer);
  const GLExtensionFunctions& gl = renderer.gl;
  startStencilOnlyDrawing(gl);
  const int width = renderer.screenWidth;
  const int height = renderer.screenHeight;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, -height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColor4ub(0, 0, 0, kShadowAlpha);
  const float right = static_cast<float>(width);
  const float bottom = -static_cast<float>(height);
  glBegin(GL_QUADS);
  glVertex2f(0.0f, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, 0.0f);
  glVertex2f(0.0f, 0.0f);
  glEnd();
}

}  // namespace

void buildShadowVolume(const MeshVertex* triangles, size_t triangleCount,
                       const std::vector<EdgeRecord>& edges, const std::vector<uint8_t>& facing,
                       const float (&light)[3], std::vector<VolumeVertex>& out) {
  out.clear();
  const size_t count = std::min({triangleCount, edges.size() / 3, facing.size()});
  for (size_t t = 0; t < count; ++t) {
    if (facing[t] == 0) continue;
    for (size_t i = 0; i < 3; ++i) {
      if (edges[t * 3 + i].silhouette == 0) continue;
      const float* from = triangles[t * 3 + i].position;
      const float* to = triangles[t * 3 + (i + 1) % 3].position;
      VolumeVertex quad[4] = {pointAt(to), pointAt(from), awayFrom(from, light),
                              awayFrom(to, light)};
      for (int corner : {0, 1, 2, 0, 2, 3}) out.push_back(quad[corner]);
    }
  }
  // The caster's triangles that face away, taken to infinity, would close the volume there; they
  // lie wholly beyond every far plane and no pixel ever counts them, so they are left out.
  for (size_t t = 0; t < count; ++t) {
    if (facing[t] == 0) continue;
    for (size_t i = 0; i < 3; ++i) out.push_back(pointAt(triangles[t * 3 + i].position));
  }
}

void openShadowPass() {
  glShadeModel(GL_FLAT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glDepthMask(GL_FALSE);
  glStencilFunc(GL_ALWAYS, 0, 0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
  clearStencil();
}

void closeShadowPass(OpenGLVarizevu& renderer) {
  if (stencilBits() > 0) darkenShadowedPixels(renderer);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  renderer.applyViewport(0, 0, 0, 0);
  glShadeModel(GL_SMOOTH);
  glDepthFunc(GL_LESS);
  glDisable(GL_STENCIL_TEST);
  clearStencil();
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  // What follows a shadow pass starts from plain opaque drawing, as a new frame does.
  glDisable(GL_BLEND);
  renderer.drawingAlpha = 1.0f;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void drawShadowVolume(Varizevu3D& engine3D, MeshObjectX& part, const FrameChoice& frames,
                      const float (&light)[3]) {
  // The pose drawPart would draw: frame F as it is when the blend is 0, else F blended toward T.
  const std::vector<MeshVertex>& from = part.frames[static_cast<size_t>(frames.from)].triangles;
  const std::vector<MeshVertex>* pose = &from;
  if (frames.blend != 0.0f && frames.from != frames.to) {
    const std::vector<MeshVertex>& to = part.frames[static_cast<size_t>(frames.to)].triangles;
    blendWorkingVertices(from, to, frames.blend, 0.0f, 0.0f, part.vertices);
    pose = &part.vertices;
  }
  // The edge table is frame 0's; a frame of another length (a file may hold one) is cut to it.
  const std::vector<MeshVertex>& first = part.frames[0].triangles;
  const size_t triangles = std::min({pose->size(), part.edges.size(), first.size()}) / 3;
  computeFacing(pose->data(), triangles, light, part.facing);
  markSilhouettes(part.edges, part.facing, first.data());
  std::vector<VolumeVertex>& volume = volumeScratch();
  buildShadowVolume(pose->data(), triangles, part.edges, part.facing, light, volume);
  if (volume.empty()) return;

  const Matrix4d model = engine3D.transformMatrix();
  GLStateGuard guard(*engine3D.renderer);
  startStencilOnlyDrawing(engine3D.renderer->gl);
  glMatrixMode(GL_MODELVIEW);
  // The same float matrix drawPart draws the caster with, so the near cap lies exactly on it.
  Matrix4 placement = toFloatMatrix(model);
  glMultMatrixf(placement.data());
  countVolume(volume, mirrors(model));
}

}  // namespace kestrum
