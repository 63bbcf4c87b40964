// Texture upload: an image record (or a rectangle of it) into a texture of power-of-two size,
// bottom row first, with its colour bled into transparent texels and, when asked, a mipmap
// chain built by our own filter and uploaded level by level. Every sprite slot, font and
// background tile is made here.
// Needs: image records, the renderer's context flag and binding cache, GL.
#include "renderer/texture_upload.h"

#include <algorithm>
#include <cmath>

#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// Every texture repeats in both directions; a mipmapped one is always set up with nearest false,
// so it magnifies linearly and minifies trilinearly.
void setTextureParameters(bool nearest, bool mipmapped) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_LINEAR : filter);
}

// Texel rows are packed from the buffer's first byte, so alignment 1 and a zero row length and
// skips make GL read them as laid out, whatever was set before.
void setUnpackDefaults() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// The buffer goes up at its current size, which shrinkMipLevel lowers between mipmap levels.
void uploadLevel(int level, const TextureBuffer& texture) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture.texels.data());
}

}  // namespace

// Any result of 0 or less falls back to 64.
GLint maxTextureSize() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? size : 64;
}

// Example: a recorded 4096 with a limit of 2048 gives 2048; a recorded 100 stays 100.
int32_t heldTextureSize(int32_t recorded) { return std::min<int32_t>(recorded, maxTextureSize()); }

// Both stop at 2^30: no GL holds a texture that large, and doubling further would overflow.
int32_t textureSizeFor(int32_t size) {
  // Example: 100 doubles through 2, 4, ... 64 to 128; any size of 2 or less gives 2.
  int32_t texture = 2;
  while (texture < size && texture < (1 << 30)) texture *= 2;
  return texture;
}

// Example: 20 gives 32 and 33 gives 64.
int32_t grabTextureSizeFor(int32_t size) {
  int32_t texture = 32;
  while (texture < size && texture < (1 << 30)) texture *= 2;
  return texture;
}

// The copy is clipped to the image, the texture and the rectangle; every other texel stays zero,
// transparent black. Image row y lands on texture row height - 1, so with height 3 and y 10 image
// rows 10, 11 and 12 fill texture rows 2, 1 and 0.
TextureBuffer copyIntoTexture(const ImageRecord& image, int x, int y, int width, int height,
                              int32_t textureWidth, int32_t textureHeight) {
  TextureBuffer texture;
  texture.width = textureWidth;
  texture.height = textureHeight;
  texture.texels.assign(static_cast<size_t>(textureWidth) * textureHeight * 4, 0);
  int64_t uEnd = std::min<int64_t>(int64_t{x} + textureWidth, image.width);
  int64_t rEnd = std::min<int64_t>(int64_t{y} + textureHeight, image.height);
  for (int64_t r = std::max(y, 0); r < rEnd; ++r) {
    if (r - y >= height) break;
    int64_t row = int64_t{height} - 1 - (r - y);
    const uint8_t* in = image.pixels.data() + (r * image.width) * 4;
    uint8_t* out = texture.texels.data() + row * textureWidth * 4;
    for (int64_t u = std::max(x, 0); u < uEnd; ++u) {
      if (u - x >= width) break;
      std::copy_n(in + u * 4, 4, out + (u - x) * 4);
    }
  }
  return texture;
}

// Only neighbours off the texture's border count, so in a 2 x 2 texture every transparent texel
// turns black. Alpha stays 0; only the colour that linear filtering mixes in at an opaque edge
// changes.
void bleedTransparentTexels(TextureBuffer& texture) {
  const int32_t w = texture.width;
  const int32_t h = texture.height;
  uint8_t* texels = texture.texels.data();
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t column = 0; column < w; ++column) {
      uint8_t* texel = texels + (static_cast<size_t>(row) * w + column) * 4;
      if (texel[3] != 0) continue;
      int sum[3] = {0, 0, 0};
      int count = 0;
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          int r = row + dr;
          int c = column + dc;
          if ((dr == 0 && dc == 0) || c < 1 || c > w - 2 || r < 1 || r > h - 2) continue;
          const uint8_t* neighbour = texels + (static_cast<size_t>(r) * w + c) * 4;
          if (neighbour[3] == 0) continue;
          for (int k = 0; k < 3; ++k) sum[k] += neighbour[k];
          ++count;
        }
      }
      // Only transparent texels change, and they are never read as neighbours: in place works.
      for (int k = 0; k < 3; ++k) texel[k] = count > 0 ? static_cast<uint8_t>(sum[k] / count) : 0;
    }
  }
}

// Each side halves down to 1, so 4 x 1 becomes 2 x 1, then 1 x 1. A texel off the new level's last
// column and row mixes four source texels with weights 4, 2, 2 and 1 over 9; one on the last
// column or row mixes two, 2 and 1 over 3, so 90 beside 0 gives 60; the last texel copies its
// source.
bool shrinkMipLevel(TextureBuffer& texture) {
  const int32_t oldWidth = texture.width;
  if (oldWidth == 1 && texture.height == 1) return false;
  const int32_t w = std::max(1, oldWidth / 2);
  const int32_t h = std::max(1, texture.height / 2);
  uint8_t* texels = texture.texels.data();
  auto at = [&](int32_t column, int32_t row, int k) {
    return static_cast<int>(texels[(static_cast<size_t>(row) * oldWidth + column) * 4 + k]);
  };
  // Each new texel is written at or before the first source texel it reads, and later texels
  // read only further on: the level is built in place, in row order.
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t i = 0; i < w; ++i) {
      uint8_t result[4];
      for (int k = 0; k < 4; ++k) {
        int p = at(2 * i, 2 * r, k);
        int value = p;
        if (i < w - 1 && r < h - 1) {
          value = (4 * p + 2 * at(2 * i + 1, 2 * r, k) + 2 * at(2 * i + 1, 2 * r + 2, k) +
                   at(2 * i, 2 * r + 2, k)) /
                  9;
        } else if (i < w - 1) {
          value = (2 * p + at(2 * i + 1, 2 * r, k)) / 3;
        } else if (r < h - 1) {
          value = (2 * p + at(2 * i, 2 * r + 2, k)) / 3;
        }
        result[k] = static_cast<uint8_t>(value);
      }
      std::copy_n(result, 4, texels + (static_cast<size_t>(r) * w + i) * 4);
    }
  }
  // The new sizes make the next call take this level as its source.
  texture.width = w;
  texture.height = h;
  return true;
}

// The blue channel, scaled to 0 .. 1, is the height. A flat area gives gradients of 0 and n of 1,
// stored as 127, 127, 255. Results go to a separate buffer because each kernel reads unconverted
// neighbours; alpha is copied.
void convertToNormalMap(ImageRecord& image) {
  const int32_t w = image.width;
  const int32_t h = image.height;
  if (w < 1 || h < 1) return;
  auto height = [&](int32_t i, int32_t j) {
    // The double modulo wraps negative indices as well: -1 becomes w - 1.
    i = (i % w + w) % w;
    j = (j % h + h) % h;
    return image.pixels[(static_cast<size_t>(j) * w + i) * 4 + 2] / 255.0f;
  };
  std::vector<uint8_t> normals(image.pixels.size());
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      float gx = -(height(i + 1, j + 1) + height(i + 1, j - 1) - height(i - 1, j + 1) -
                   height(i - 1, j - 1) - 2 * height(i - 1, j) + 2 * height(i + 1, j));
      float gy = -(height(i + 1, j - 1) - height(i + 1, j + 1) - height(i - 1, j + 1) -
                   2 * height(i, j + 1) + height(i - 1, j - 1) + 2 * height(i, j - 1));
      float n = 1.0f / std::sqrt(gx * gx + gy * gy + 1.0f);
      size_t at = (static_cast<size_t>(j) * w + i) * 4;
      normals[at] = static_cast<uint8_t>((gx * n + 1.0f) / 2.0f * 255.0f);
      normals[at + 1] = static_cast<uint8_t>((gy * n + 1.0f) / 2.0f * 255.0f);
      normals[at + 2] = static_cast<uint8_t>((n + 1.0f) / 2.0f * 255.0f);
      normals[at + 3] = image.pixels[at + 3];
    }
  }
  image.pixels.swap(normals);
}

bool uploadTexture(OpenGLVarizevu& renderer, ImageRecord& image, int x, int y, int width,
                   int height, GLuint* plainName, GLuint* mipmappedName, bool normalMap,
                   bool nearest) {
  // The pixel buffer must hold width x height RGBA texels, or nothing is uploaded.
  if (image.width < 0 || image.height < 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
    return false;
  }
  GLint limit = maxTextureSize();
  // Example: an image 100 wide with x 30 and width 0 takes 70 columns, in a 128-wide texture.
  if (width == 0) width = image.width - x;
  if (height == 0) height = image.height - y;
  if (width < 1 || height < 1) return false;
  // The rectangle is cropped to the GL limit before the power-of-two size is chosen.
  width = std::min<int>(width, limit);
  height = std::min<int>(height, limit);
  int32_t textureWidth = textureSizeFor(width);
  int32_t textureHeight = textureSizeFor(height);
  // The conversion rewrites the caller's whole image in place, not just the rectangle, before the
  // copy.
  if (normalMap) convertToNormalMap(image);
  TextureBuffer texture = copyIntoTexture(image, x, y, width, height, textureWidth, textureHeight);
  // Nearest filtering never mixes in a neighbour's colour, so the bleeding is skipped.
  if (!nearest) bleedTransparentTexels(texture);

  // The binds below bypass bindNames, so the cache must stop naming the old binding.
  forgetCachedGLState(renderer);
  setUnpackDefaults();
  // A zero name means none is held; a held name is deleted only while the renderer's context is
  // ready.
  if (renderer.contextReady && *plainName != 0) glDeleteTextures(1, plainName);
  glGenTextures(1, plainName);
  glBindTexture(GL_TEXTURE_2D, *plainName);
  setTextureParameters(nearest, false);
  uploadLevel(0, texture);

  if (mipmappedName != nullptr) {
    if (renderer.contextReady && *mipmappedName != 0) glDeleteTextures(1, mipmappedName);
    glGenTextures(1, mipmappedName);
    glBindTexture(GL_TEXTURE_2D, *mipmappedName);
    setTextureParameters(false, true);
    // Example: a 128 x 64 texture uploads levels 0 to 7, ending with 2 x 1 and then 1 x 1, after
    // which shrinkMipLevel returns false.
    int level = 0;
    do {
      uploadLevel(level++, texture);
    } while (shrinkMipLevel(texture));
  }
  return true;
}

void createEmptyTexture(OpenGLVarizevu& renderer, GLuint* name, int32_t width, int32_t height) {
  forgetCachedGLState(renderer);
  if (renderer.contextReady && *name != 0) glDeleteTextures(1, name);
  setUnpackDefaults();
  glGenTextures(1, name);
  glBindTexture(GL_TEXTURE_2D, *name);
  setTextureParameters(false, false);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace kestrum
