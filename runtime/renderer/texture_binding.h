// Binding sprite-slot textures to the two texture units, with a cache of what was last sent,
// and the guard that keeps foreign drawing (movies, special-light and stencil passes) from
// disturbing the state the runtime relies on.
//
// The cache: binding the same textures again sends nothing, since a texture or unit switch
// ends the driver's batch of immediate-mode quads and one sprite after another of the same
// slot is the common case. So whatever binds textures, switches units or turns texturing on
// or off without bindSlot must call forgetCachedGLState afterwards, or run inside a
// GLStateGuard, which does it on leaving.
// Needs: the renderer's slot tables and extension functions, GL.
#pragma once

#include "platform/gl.h"

namespace kestrum {

class OpenGLVarizevu;

// Binds slots: with two slots the first goes to texture unit 1 and the second to unit 0
// (without multitexturing only unit 0 is used); -1 turns a unit's texturing off. Slots outside
// the table bind texture 0. Records the binding in the renderer's current-binding fields.
void bindSlot(OpenGLVarizevu& renderer, int slotUnit0, int slotUnit1, bool mipmapped);
// The same rule over another table of texture names indexed by slot (the 3D engine's), of
// tableLength entries: slots outside it bind texture 0.
void bindTextureTable(OpenGLVarizevu& renderer, const GLuint* textureTable, int tableLength,
                      int slotUnit0, int slotUnit1);
// Binds again what the current-binding fields name (after drawing that needed other textures).
void restoreSlotBinding(OpenGLVarizevu& renderer);

// Keeps the game's slot binding across drawing that binds other textures (a font, a billboard,
// none at all): the current-binding fields are noted on entry and bound again on leaving.
class KeptSlotBinding {
 public:
  explicit KeptSlotBinding(OpenGLVarizevu& renderer);
  ~KeptSlotBinding();
  KeptSlotBinding(const KeptSlotBinding&) = delete;
  KeptSlotBinding& operator=(const KeptSlotBinding&) = delete;

 private:
  OpenGLVarizevu& renderer_;
  int unit0_;
  int unit1_;
  bool mipmapped_;
};

// Forgets every GL state the renderer caches, so that the next bind sends everything.
void forgetCachedGLState(OpenGLVarizevu& renderer);

// Saves the GL state on entry and restores it on leaving: every attribute group, the client
// arrays, the projection, model-view and texture matrices, the active texture unit and the
// shader program; then forgets the cache.
class GLStateGuard {
 public:
  explicit GLStateGuard(OpenGLVarizevu& renderer);
  ~GLStateGuard();
  GLStateGuard(const GLStateGuard&) = delete;
  GLStateGuard& operator=(const GLStateGuard&) = delete;

 private:
  OpenGLVarizevu& renderer_;
  GLint activeTexture_ = GL_TEXTURE0_ARB;
  GLhandleARB program_ = 0;
};

}  // namespace kestrum
