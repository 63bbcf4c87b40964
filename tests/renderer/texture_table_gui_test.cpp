// The table form of the slot binding on a real GL context: a slot inside the table binds the
// table's texture, one past the table's length binds texture 0 instead of reading beyond it.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"
#include "support/game_child.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

GLint unitTexture(GLenum unit) {
  engine.renderer->gl.activeTexture(unit);
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  engine.renderer->gl.activeTexture(GL_TEXTURE0_ARB);
  return name;
}

void bindFromTables() {
  OpenGLVarizevu& renderer = *engine.renderer;
  GLuint names[3];
  glGenTextures(3, names);
  for (GLuint name : names) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  forgetCachedGLState(renderer);
  // A model's two textures: the first goes to unit 1, the second to unit 0.
  bindTextureTable(renderer, names, 2, 0, 1);
  require(unitTexture(GL_TEXTURE1_ARB) == static_cast<GLint>(names[0]) &&
              unitTexture(GL_TEXTURE0_ARB) == static_cast<GLint>(names[1]),
          "slots inside the table");
  require(renderer.boundSlot == 0 && renderer.boundSlotUnit1 == 1, "the binding is recorded");
  // Slot 2 lies past a table of two, though the array behind it has a third name.
  bindTextureTable(renderer, names, 2, 2, -1);
  require(unitTexture(GL_TEXTURE0_ARB) == 0, "a slot past the table binds texture 0");
  bindTextureTable(renderer, nullptr, 0, 0, -1);
  require(unitTexture(GL_TEXTURE0_ARB) == 0, "no table, no texture");
  glDeleteTextures(3, names);
}

TEST(TextureTableGui, SlotsPastTheTableBindNothing) {
  EXPECT_EXIT(runGame("2D", bindFromTables), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
