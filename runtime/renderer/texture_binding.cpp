// The texture binding rule, its cache, and the GL state guard.
// Needs: the renderer record, GL.
#include "renderer/texture_binding.h"

#include <initializer_list>

#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

// names holds one pair per slot, the plain name then the mipmapped one; any slot outside the
// table, -1 included, gives texture 0.
GLuint slotTexture(const GLuint (*names)[2], int slot, bool mipmapped) {
  if (slot < 0 || slot >= kSpriteSlotCount) return 0;
  return names[slot][mipmapped ? 1 : 0];
}

// The binding rule over any table of names: with two slots the first goes to unit 1 and the
// second to unit 0. Only a binding that differs from the one last sent reaches GL.
void bindNames(const GLExtensionFunctions& gl, SentBinding& sent, GLuint unit0Name,
               GLuint unit1Name, int slotUnit0, int slotUnit1) {
  bool multitexture = hasMultitexture(gl);
  // Example with multitexturing, slots 3 and 5: neither unit is off, unit 0 gets slot 5's name and
  // unit 1 gets slot 3's. Slots 3 and -1: unit 1 is off and unit 0 gets slot 3. A first slot of -1
  // turns both units off.
  SentBinding wanted{true, slotUnit0 < 0, !multitexture || slotUnit1 < 0 || slotUnit0 < 0, 0, 0};
  if (!wanted.unit0Off) wanted.unit0Name = (multitexture && slotUnit1 >= 0) ? unit1Name : unit0Name;
  if (!wanted.unit1Off) wanted.unit1Name = unit0Name;
  if (sent.valid && sent.unit0Off == wanted.unit0Off && sent.unit1Off == wanted.unit1Off &&
      sent.unit0Name == wanted.unit0Name && sent.unit1Name == wanted.unit1Name) {
    return;
  }
  // The cache is updated before the GL calls below, which then send the whole wanted binding, not
  // only the parts that changed.
  sent = wanted;
  if (multitexture) {
    // Unit 1 is set first so that unit 0 is the active unit when this returns.
    gl.activeTexture(GL_TEXTURE1_ARB);
    if (wanted.unit1Off) {
      glDisable(GL_TEXTURE_2D);
    } else {
      glBindTexture(GL_TEXTURE_2D, wanted.unit1Name);
      glEnable(GL_TEXTURE_2D);
    }
    gl.activeTexture(GL_TEXTURE0_ARB);
    if (wanted.unit0Off) {
      glDisable(GL_TEXTURE_2D);
      return;
    }
    glBindTexture(GL_TEXTURE_2D, wanted.unit0Name);
    glEnable(GL_TEXTURE_2D);
    return;
  }
  if (wanted.unit0Off) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    return;
  }
  glBindTexture(GL_TEXTURE_2D, wanted.unit0Name);
  glEnable(GL_TEXTURE_2D);
}

// restoreSlotBinding and KeptSlotBinding bind these fields again, always through the slot tables;
// a binding made by bindTextureTable is noted with mipmapped false and is restored from the slot
// tables, not from its own table.
void recordBinding(OpenGLVarizevu& renderer, int slotUnit0, int slotUnit1, bool mipmapped) {
  renderer.boundSlot = slotUnit0;
  renderer.boundSlotUnit1 = slotUnit1;
  renderer.boundMipmapped = mipmapped ? 1 : 0;
}

}  // namespace

void bindSlot(OpenGLVarizevu& renderer, int slotUnit0, int slotUnit1, bool mipmapped) {
  recordBinding(renderer, slotUnit0, slotUnit1, mipmapped);
  bindNames(renderer.gl, renderer.sentBinding,
            slotTexture(renderer.textureNames, slotUnit0, mipmapped),
            slotTexture(renderer.textureNames, slotUnit1, mipmapped), slotUnit0, slotUnit1);
}

void bindTextureTable(OpenGLVarizevu& renderer, const GLuint* textureTable, int tableLength,
                      int slotUnit0, int slotUnit1) {
  recordBinding(renderer, slotUnit0, slotUnit1, false);
  auto name = [&](int slot) -> GLuint {
    return (textureTable != nullptr && slot >= 0 && slot < tableLength) ? textureTable[slot] : 0;
  };
  bindNames(renderer.gl, renderer.sentBinding, name(slotUnit0), name(slotUnit1), slotUnit0,
            slotUnit1);
}

void restoreSlotBinding(OpenGLVarizevu& renderer) {
  bindSlot(renderer, renderer.boundSlot, renderer.boundSlotUnit1, renderer.boundMipmapped != 0);
}

KeptSlotBinding::KeptSlotBinding(OpenGLVarizevu& renderer)
    : renderer_(renderer),
      unit0_(renderer.boundSlot),
      unit1_(renderer.boundSlotUnit1),
      mipmapped_(renderer.boundMipmapped != 0) {}

// This goes through the cache, so leaving sends nothing while the cache still matches the noted
// binding.
KeptSlotBinding::~KeptSlotBinding() { bindSlot(renderer_, unit0_, unit1_, mipmapped_); }

void forgetCachedGLState(OpenGLVarizevu& renderer) { renderer.sentBinding.valid = false; }

GLStateGuard::GLStateGuard(OpenGLVarizevu& renderer) : renderer_(renderer) {
  // Without multitexturing the unit is neither read here nor set on leaving.
  if (hasMultitexture(renderer_.gl)) glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &activeTexture_);
  if (renderer_.gl.useProgramObject != nullptr) {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    program_ = static_cast<GLhandleARB>(program);
  }
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  for (GLenum stack : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
    glMatrixMode(stack);
    glPushMatrix();
  }
}

GLStateGuard::~GLStateGuard() {
  // The active unit is set back before the pops: the texture matrix stack belongs to the active
  // unit, so the texture matrix pushed on entry is popped from the same unit.
  if (renderer_.gl.useProgramObject != nullptr) renderer_.gl.useProgramObject(program_);
  if (hasMultitexture(renderer_.gl))
    renderer_.gl.activeTexture(static_cast<GLenum>(activeTexture_));
  // The matrix mode is part of the transform attributes, so it comes back with the pop below.
  for (GLenum stack : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
    glMatrixMode(stack);
    glPopMatrix();
  }
  glPopClientAttrib();
  glPopAttrib();
  // The pops change bindings and enables without the cache seeing them, so the next bind must send
  // everything.
  forgetCachedGLState(renderer_);
}

}  // namespace kestrum
