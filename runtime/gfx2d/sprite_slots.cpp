// Sprite slots: loading a slot from an image file, grabbing the screen into one, and the
// game's commands that load, size, grab and save sprites and save the screen.
// Textures are stored bottom row first, so t = 0 is a sprite's lower edge.
// Needs: the renderer's tables, texture upload and binding; image files; the media resolver.
#include "gfx2d/sprite_slots.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/number_conversion.h"
#include "core/runtime_error.h"
#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"
#include "renderer/texture_upload.h"

namespace kestrum {

int checkedSlot(double slot) {
  int number = saturateToInt32(slot);
  // Valid slots run from 0 to kSpriteSlotCount - 1, and the double is turned into an int before
  // the test.
  if (number < 0 || number >= kSpriteSlotCount) failWithError(kErrorInvalidArgument);
  return number;
}

bool loadSpriteFile(OpenGLVarizevu& renderer, int slot, const char* path, int32_t keyColour,
                    bool normalMap) {
  // Clearing first means any failed step below leaves the slot empty.
  renderer.clearSlot(slot);
  ImageRecord image;
  if (!readImageFile(image, path, keyColour) || image.width == 0 || image.height == 0) {
    return false;
  }
  // Slots from kFirstFontSlot up get no mipmapped texture name and never a normal map.
  bool font = slot >= kFirstFontSlot;
  GLuint* mipmapped = font ? nullptr : &renderer.textureNames[slot][1];
  if (!uploadTexture(renderer, image, 0, 0, 0, 0, &renderer.textureNames[slot][0], mipmapped,
                     normalMap && !font, font)) {
    return false;
  }
  // The tables change only after the image read and the upload succeed. Texture sizes come from
  // textureSizeFor and may exceed the image's, and drawing uses the ratio of the two as its
  // texture coordinate range.
  renderer.textureWidths[slot] = textureSizeFor(image.width);
  renderer.textureHeights[slot] = textureSizeFor(image.height);
  renderer.imageWidths[slot] = image.width;
  renderer.imageHeights[slot] = image.height;
  return true;
}

void grabScreenArea(OpenGLVarizevu& renderer, int slot, int x, int y, int width, int height) {
  // An empty area has nothing to copy, and GL could not hold an area beyond its limit.
  if (width < 1 || height < 1) return;
  // Both sides are capped at GL's largest texture size before the texture size is chosen.
  GLint limit = maxTextureSize();
  width = std::min<int>(width, limit);
  height = std::min<int>(height, limit);
  int32_t textureWidth = grabTextureSizeFor(width);
  int32_t textureHeight = grabTextureSizeFor(height);
  GLuint* names = renderer.textureNames[slot];
  // An existing texture of the same size is reused and overwritten in place; otherwise a new empty
  // one is made.
  if (renderer.textureWidths[slot] == textureWidth &&
      renderer.textureHeights[slot] == textureHeight && names[0] != 0) {
    // The renderer's cached GL state is forgotten before the texture is bound directly with GL.
    forgetCachedGLState(renderer);
    glBindTexture(GL_TEXTURE_2D, names[0]);
  } else {
    // A grabbed slot has no mipmapped texture.
    if (renderer.contextReady && names[1] != 0) glDeleteTextures(1, &names[1]);
    names[1] = 0;
    createEmptyTexture(renderer, &names[0], textureWidth, textureHeight);
  }
  // GL counts window rows from the bottom. With screen height 600, y 100 and height 50, rows 450
  // to 499 are read, so the area's bottom row lands at texture row 0 as the slot layout needs.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, renderer.screenHeight - y - height, width, height);
  renderer.textureWidths[slot] = textureWidth;
  renderer.textureHeights[slot] = textureHeight;
  renderer.imageWidths[slot] = width;
  renderer.imageHeights[slot] = height;
  // A mask of the slot's earlier content would answer collisions for a picture that is gone.
  delete[] renderer.alphaMasks[slot];
  renderer.alphaMasks[slot] = nullptr;
}

// --- The game's commands ----------------------------------------------------------------

namespace {

double loadSpriteCommand(const BasicString& path, double slot, bool normalMap) {
  int number = checkedSlot(slot);
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  renderer->clearSlot(number);
  // The game's path goes through the media resolver before the file is opened.
  std::string file = resolvedMediaName(path);
  return loadSpriteFile(*renderer, number, file.c_str(), kKeyColour, normalMap) ? 1.0 : 0.0;
}

}  // namespace

double loadSprite(const BasicString& path, double slot) {
  return loadSpriteCommand(path, slot, false);
}

double loadBumpSprite(const BasicString& path, double slot) {
  return loadSpriteCommand(path, slot, true);
}

void getSpriteSize(double slot, double& width, double& height) {
  int number = checkedSlot(slot);
  OpenGLVarizevu* renderer = engine.renderer;
  // This reports the image size, not the texture size, and 0 x 0 when there is no renderer.
  width = renderer != nullptr ? renderer->imageWidths[number] : 0.0;
  height = renderer != nullptr ? renderer->imageHeights[number] : 0.0;
}

double grabSprite(double slot, double x, double y, double width, double height) {
  int number = checkedSlot(slot);
  if (engine.renderer != nullptr) {
    grabScreenArea(*engine.renderer, number, saturateToInt32(x), saturateToInt32(y),
                   saturateToInt32(width), saturateToInt32(height));
  }
  // The result is 1 in every case, including when there is no renderer or the area was empty.
  return 1.0;
}

double saveSprite(double slot, const BasicString& path) {
  int number = checkedSlot(slot);
  OpenGLVarizevu* target = engine.renderer;
  if (target == nullptr || target->textureNames[number][0] == 0 ||
      target->textureWidths[number] < 1 || target->textureHeights[number] < 1) {
    return 0.0;  // an empty slot has no picture to write
  }
  int32_t textureWidth = heldTextureSize(target->textureWidths[number]);
  int32_t textureHeight = heldTextureSize(target->textureHeights[number]);
  // The buffer holds three bytes per pixel for the whole held texture, and textureWidth is passed
  // to writeImageFile as the row stride.
  std::vector<uint8_t> pixels(static_cast<size_t>(textureWidth) * textureHeight * 3);
  forgetCachedGLState(*target);
  glBindTexture(GL_TEXTURE_2D, target->textureNames[number][0]);
  // Alignment 1 keeps rows tightly packed so they match the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
  restoreSlotBinding(*target);
  // Only the image's part of the texture is written, capped at the held size.
  int32_t width = std::min(target->imageWidths[number], textureWidth);
  int32_t height = std::min(target->imageHeights[number], textureHeight);
  return writeImageFile(path.cString(), pixels.data(), width, height, textureWidth) ? 1.0 : 0.0;
}

double saveScreen(const BasicString& path) {
  OpenGLVarizevu* target = engine.renderer;
  if (target == nullptr || target->screenWidth < 1 || target->screenHeight < 1) return 0.0;
  std::vector<uint8_t> pixels(static_cast<size_t>(target->screenWidth) * target->screenHeight * 3);
  glReadBuffer(GL_BACK);
  // Without alignment 1, a width of 801 gives 2403-byte rows padded to 2404, and the read would
  // run past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target->screenWidth, target->screenHeight, GL_BGR, GL_UNSIGNED_BYTE,
               pixels.data());
  return writeImageFile(path.cString(), pixels.data(), target->screenWidth, target->screenHeight,
                        target->screenWidth)
             ? 1.0
             : 0.0;
}

}  // namespace kestrum
