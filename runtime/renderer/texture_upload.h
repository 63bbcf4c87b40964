// Texture upload: the steps of turning an image into textures (power-of-two size, the row
// flip, colour bleeding, the mipmap chain, the normal-map conversion) and the upload itself.
// Texture row 0 holds an image's bottom row, so t = 0 is a picture's lower edge.
// Needs: image records, the renderer (context flag, binding cache), GL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl.h"
#include "renderer/image_record.h"

namespace kestrum {

class OpenGLVarizevu;

// The largest texture side GL takes here (64 when it will not say).
GLint maxTextureSize();
// The side a slot's texture really has in GL, for collision masks and read-backs: the recorded
// size unless the upload had to crop to the GL limit.
int32_t heldTextureSize(int32_t recorded);

// The smallest power of two, at least 2, not smaller than size (size is at most 2^30).
int32_t textureSizeFor(int32_t size);
// A grabbed area's texture side: from 16 doubled at least once, then while smaller (min 32).
int32_t grabTextureSizeFor(int32_t size);

// RGBA texels of a textureWidth x textureHeight texture, row 0 at the bottom.
struct TextureBuffer {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> texels;
};

// The rectangle (x, y, width, height) of image, copied into a zeroed texture of the given size
// with its bottom row at texture row 0.
TextureBuffer copyIntoTexture(const ImageRecord& image, int x, int y, int width, int height,
                              int32_t textureWidth, int32_t textureHeight);
// Gives every fully transparent texel the mean colour of its opaque neighbours (those not on
// the texture's border), or black without any, so that linear filtering shows no dark fringe.
void bleedTransparentTexels(TextureBuffer& texture);
// The next mipmap level, written packed at the start of the same buffer; false after 1 x 1.
bool shrinkMipLevel(TextureBuffer& texture);
// Replaces the image by a normal map of its blue channel taken as height (wrapping edges).
void convertToNormalMap(ImageRecord& image);

// Makes textures from the rectangle (x, y, width, height) of image (0 reaches to its edge):
// power-of-two size, bottom row first, colour bled into transparent texels unless nearest, and
// a mipmapped texture when mipmappedName is given. A name already held is deleted first. False
// when the rectangle is empty.
bool uploadTexture(OpenGLVarizevu& renderer, ImageRecord& image, int x, int y, int width,
                   int height, GLuint* plainName, GLuint* mipmappedName, bool normalMap,
                   bool nearest);

// A new linear, repeating texture of width x height with undefined texels, to be filled by
// copying from the screen; replaces the one in *name. Leaves it bound on the active unit.
void createEmptyTexture(OpenGLVarizevu& renderer, GLuint* name, int32_t width, int32_t height);

}  // namespace kestrum
