// The models' door to GL on a real context: a description's textures become GL textures of the
// picture's size with the key colour transparent, and clearing the slot deletes them.
#include <gtest/gtest.h>

#include <string>

#include "core/basic_string.h"
#include "models/model_slots.h"
#include "models/models_commands.h"
#include "platform/gl.h"
#include "support/game_child.h"
#include "support/pictures.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using testing::require;

GLint textureSide(GLuint name, GLenum which) {
  GLint side = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &side);
  return side;
}

void descriptionTextures() {
  testing::Picture keyed = testing::filledPicture(40, 20, 0x00FF00);
  keyed.set(0, 0, 0x8000FF);
  testing::writeBmp(testing::scratchPath("paint.bmp"), keyed);
  testing::writeBmp(testing::scratchPath("glow.bmp"), testing::filledPicture(8, 8, 0xFFFFFF));
  testing::writeBytes(testing::scratchPath("ship.ddw"),
                      ";DDW\n[textures]\ncount=3\n1=paint.bmp\n2=glow.bmp\n3=missing.bmp\n"
                      "[objects]\ncount=0\n");
  std::string name = testing::scratchPath("ship.ddw");
  require(loadModel(BasicString(name.c_str()), 7) == 1.0, "the description loads");
  const std::vector<uint32_t> textures = modelSlot(7).textures;
  require(textures.size() == 3 && textures[2] == 0, "three textures, the missing one 0");
  for (int i = 0; i < 2; ++i) require(glIsTexture(textures[i]) == GL_TRUE, "a GL texture");
  require(textureSide(textures[0], GL_TEXTURE_WIDTH) == 64 &&
              textureSide(textures[0], GL_TEXTURE_HEIGHT) == 32,
          "a 40 x 20 picture in a 64 x 32 texture");
  // Row 0 of the texture is the picture's bottom row: its top-left texel is at row 19.
  std::vector<uint8_t> texels(64 * 32 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  require(texels[(19 * 64 + 0) * 4 + 3] == 0, "the key colour is transparent");
  require(texels[(19 * 64 + 1) * 4 + 3] == 255, "its neighbour is not");

  // A model built in the slot replaces the description, and its textures are deleted.
  beginModel(7);
  endModel();
  for (int i = 0; i < 2; ++i) require(glIsTexture(textures[i]) == GL_FALSE, "deleted");
}

TEST(ModelGraphicsGui, DescriptionTexturesAreMadeAndReleasedOnTheContext) {
  EXPECT_EXIT(testing::runGame("3D", descriptionTextures), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
