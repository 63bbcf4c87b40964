// Sprite slots: the texture upload and its steps, loading and clearing slots, binding, every
// way of drawing a slot, grabbing the screen into one, the collision test with its lazily read
// alpha masks, and the BASIC commands over them (saveScreen and saveSprite among them).
// Textures are stored bottom row first, so t = 0 is a sprite's lower edge; the collision
// masks follow the same layout and are read upright through it.
// Needs: image records (image_files.h), GL entry points (platform/gl.h), the media resolver.
#include "gfx2d/sprite_slots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/number_conversion.h"

#include "core/runtime_error.h"
#include "files/media_resolver.h"
#include "engine/engine_state.h"
#include "gfx2d/image_files.h"
#include "gfx2d/opengl_varizevu.h"
#include "platform/gl.h"

namespace kestrum {

using gfx2d::checkedSlot;
using gfx2d::truncateNumber;

namespace {

constexpr int kInvalidArgument = 7;

GLint maxTextureSize() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? size : 64;
}

void setTextureParameters(bool nearest, bool mipmapped) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_LINEAR : filter);
}

void setUnpackDefaults() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

void uploadLevel(int level, const TextureBuffer& texture) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture.texels.data());
}

// The size the collision mask and read-backs of a slot have: what GL really holds, which is
// the recorded texture size unless the upload had to crop to the GL limit.
int32_t heldTextureSize(int32_t recorded) { return std::min<int32_t>(recorded, maxTextureSize()); }

OpenGLVarizevu* renderer() { return engine.renderer; }

// The name as the general resolver gives it; on failure whatever the resolver left, so that a
// name that cannot be resolved fails in the reader.
std::string resolvedName(const BasicString& path) {
  std::string resolved = path.cString();
  resolveMediaFile(generalMediaResolver(), path.cString(), resolved);
  return resolved;
}

}  // namespace

namespace gfx2d {

int truncateNumber(double value) { return saturateToInt32(value); }

int checkedSlot(double slot) {
  int number = truncateNumber(slot);
  if (number < 0 || number >= kSpriteSlotCount) failWithError(kInvalidArgument);
  return number;
}

}  // namespace gfx2d

// Both stop at 2^30: no GL holds a texture that large, and doubling further would overflow.
int32_t textureSizeFor(int32_t size) {
  int32_t texture = 2;
  while (texture < size && texture < (1 << 30)) texture *= 2;
  return texture;
}

int32_t grabTextureSizeFor(int32_t size) {
  int32_t texture = 32;
  while (texture < size && texture < (1 << 30)) texture *= 2;
  return texture;
}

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
  texture.width = w;
  texture.height = h;
  return true;
}

void convertToNormalMap(ImageRecord& image) {
  const int32_t w = image.width;
  const int32_t h = image.height;
  if (w < 1 || h < 1) return;
  auto height = [&](int32_t i, int32_t j) {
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

bool masksOverlap(const CollisionMask& a, int xA, int yA, const CollisionMask& b, int xB, int yB) {
  // 64-bit: positions come from the game and sums of them must not overflow.
  int64_t left = std::max<int64_t>(xA, xB);
  int64_t right = std::min<int64_t>(int64_t{xA} + a.width, int64_t{xB} + b.width);
  if (right < left) return false;
  int64_t top = std::max<int64_t>(yA, yB);
  int64_t bottom = std::min<int64_t>(int64_t{yA} + a.height, int64_t{yB} + b.height);
  if (bottom < top) return false;
  // Mask row 0 is a sprite's bottom row, so a row counted from the sprite's top is read from
  // height - 1 - row.
  auto opaque = [](const CollisionMask& mask, int64_t column, int64_t row) {
    return mask.alpha[(mask.height - 1 - row) * int64_t{mask.textureWidth} + column];
  };
  // Two interleaved passes over the rows find most collisions after half of them.
  for (int64_t first = top; first < top + 2; ++first) {
    for (int64_t u = left; u < right; ++u) {
      for (int64_t r = first; r < bottom; r += 2) {
        if (opaque(a, u - xA, r - yA) != 0 && opaque(b, u - xB, r - yB) == 255) return true;
      }
    }
  }
  return false;
}

// --- The renderer's slot operations -------------------------------------------------------

bool OpenGLVarizevu::uploadTexture(ImageRecord& image, int x, int y, int width, int height,
                                   GLuint* plainName, GLuint* mipmappedName, bool normalMap,
                                   bool nearest) {
  if (image.width < 0 || image.height < 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
    return false;
  }
  GLint limit = maxTextureSize();
  if (width == 0) width = image.width - x;
  if (height == 0) height = image.height - y;
  if (width < 1 || height < 1) return false;
  width = std::min<int>(width, limit);
  height = std::min<int>(height, limit);
  int32_t textureWidth = textureSizeFor(width);
  int32_t textureHeight = textureSizeFor(height);
  if (normalMap) convertToNormalMap(image);
  TextureBuffer texture = copyIntoTexture(image, x, y, width, height, textureWidth, textureHeight);
  if (!nearest) bleedTransparentTexels(texture);

  forgetTextureBinding();
  setUnpackDefaults();
  if (contextReady && *plainName != 0) glDeleteTextures(1, plainName);
  glGenTextures(1, plainName);
  glBindTexture(GL_TEXTURE_2D, *plainName);
  setTextureParameters(nearest, false);
  uploadLevel(0, texture);

  if (mipmappedName != nullptr) {
    if (contextReady && *mipmappedName != 0) glDeleteTextures(1, mipmappedName);
    glGenTextures(1, mipmappedName);
    glBindTexture(GL_TEXTURE_2D, *mipmappedName);
    setTextureParameters(false, true);
    int level = 0;
    do {
      uploadLevel(level++, texture);
    } while (shrinkMipLevel(texture));
  }
  return true;
}

void OpenGLVarizevu::clearSlot(int slot) {
  // A deleted texture that is bound falls back to texture 0.
  if (textureNames[slot][0] != 0 || textureNames[slot][1] != 0) forgetTextureBinding();
  if (contextReady) {
    for (GLuint& name : textureNames[slot]) {
      if (name != 0) glDeleteTextures(1, &name);
    }
  }
  textureNames[slot][0] = textureNames[slot][1] = 0;
  textureWidths[slot] = -1;
  textureHeights[slot] = -1;
  imageWidths[slot] = 0;
  imageHeights[slot] = 0;
  delete[] alphaMasks[slot];
  alphaMasks[slot] = nullptr;
}

bool OpenGLVarizevu::loadSpriteFile(int slot, const char* path, int32_t keyColour, bool normalMap) {
  clearSlot(slot);
  ImageRecord image;
  if (!readImageFile(image, path, keyColour) || image.width == 0 || image.height == 0) {
    return false;
  }
  bool font = slot >= kFirstFontSlot;
  GLuint* mipmapped = font ? nullptr : &textureNames[slot][1];
  if (!uploadTexture(image, 0, 0, 0, 0, &textureNames[slot][0], mipmapped, normalMap && !font,
                     font)) {
    return false;
  }
  textureWidths[slot] = textureSizeFor(image.width);
  textureHeights[slot] = textureSizeFor(image.height);
  imageWidths[slot] = image.width;
  imageHeights[slot] = image.height;
  return true;
}

namespace {

GLuint slotTexture(const GLuint (*names)[2], int slot, bool mipmapped) {
  if (slot < 0 || slot >= kSpriteSlotCount) return 0;
  return names[slot][mipmapped ? 1 : 0];
}

// The binding rule over any table of names: with two slots the first goes to unit 1 and the
// second to unit 0. Only a binding that differs from the one last sent reaches GL.
void bindNames(const GLExtensionFunctions& gl, OpenGLVarizevu::SentBinding& sent, GLuint unit0Name,
               GLuint unit1Name, int slotUnit0, int slotUnit1) {
  bool multitexture = gl.multiTexCoord2f != nullptr && gl.activeTexture != nullptr;
  OpenGLVarizevu::SentBinding wanted{true, slotUnit0 < 0,
                                     !multitexture || slotUnit1 < 0 || slotUnit0 < 0, 0, 0};
  if (!wanted.unit0Off) wanted.unit0Name = (multitexture && slotUnit1 >= 0) ? unit1Name : unit0Name;
  if (!wanted.unit1Off) wanted.unit1Name = unit0Name;
  if (sent.valid && sent.unit0Off == wanted.unit0Off && sent.unit1Off == wanted.unit1Off &&
      sent.unit0Name == wanted.unit0Name && sent.unit1Name == wanted.unit1Name) {
    return;
  }
  sent = wanted;
  if (multitexture) {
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

}  // namespace

void OpenGLVarizevu::bindSlot(int slotUnit0, int slotUnit1, bool mipmapped) {
  boundSlot = slotUnit0;
  boundSlotUnit1 = slotUnit1;
  boundMipmapped = mipmapped ? 1 : 0;
  bindNames(gl, sentBinding, slotTexture(textureNames, slotUnit0, mipmapped),
            slotTexture(textureNames, slotUnit1, mipmapped), slotUnit0, slotUnit1);
}

void OpenGLVarizevu::bindSlot(const GLuint* textureTable, int slotUnit0, int slotUnit1) {
  boundSlot = slotUnit0;
  boundSlotUnit1 = slotUnit1;
  boundMipmapped = 0;
  auto name = [&](int slot) -> GLuint {
    return (slot >= 0 && slot < kSpriteSlotCount) ? textureTable[slot] : 0;
  };
  bindNames(gl, sentBinding, name(slotUnit0), name(slotUnit1), slotUnit0, slotUnit1);
}

void OpenGLVarizevu::spriteSize(int slot, int* width, int* height) const {
  *width = imageWidths[slot];
  *height = imageHeights[slot];
}

namespace {

// One textured quad, corners counter-clockwise from the bottom left on screen.
void texturedQuad(float left, float bottom, float right, float top, float s1, float t1) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(left, bottom);
  glTexCoord2f(s1, 0.0f);
  glVertex2f(right, bottom);
  glTexCoord2f(s1, t1);
  glVertex2f(right, top);
  glTexCoord2f(0.0f, t1);
  glVertex2f(left, top);
  glEnd();
}

}  // namespace

void OpenGLVarizevu::drawSpriteAt(int slot, double x, double y) {
  bindSlot(slot, -1, false);
  float w = static_cast<float>(imageWidths[slot]);
  float h = static_cast<float>(imageHeights[slot]);
  float left = static_cast<float>(std::ceil(x));
  float top = -static_cast<float>(std::ceil(y));
  texturedQuad(left, top - h, left + w, top, w / static_cast<float>(textureWidths[slot]),
               h / static_cast<float>(textureHeights[slot]));
}

void OpenGLVarizevu::drawSpriteStretched(int slot, double x, double y, double width,
                                         double height) {
  bindSlot(slot, -1, false);
  float left = static_cast<float>(std::ceil(x));
  float top = -static_cast<float>(std::ceil(y));
  float w = static_cast<float>(std::ceil(width));
  float h = static_cast<float>(std::ceil(height));
  texturedQuad(left, top - h, left + w, top,
               static_cast<float>(imageWidths[slot]) / static_cast<float>(textureWidths[slot]),
               static_cast<float>(imageHeights[slot]) / static_cast<float>(textureHeights[slot]));
}

void OpenGLVarizevu::drawSpriteTransformed(int slot, double x, double y, double angle,
                                           double zoom) {
  bindSlot(slot, -1, false);
  int w = imageWidths[slot];
  int h = imageHeights[slot];
  float a = static_cast<float>(zoom * w / 2.0);
  float b = static_cast<float>(zoom * h / 2.0);
  glPushMatrix();
  glTranslatef(static_cast<float>(x + (w >> 1)), static_cast<float>(-y - (h >> 1)), 0.0f);
  glRotatef(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
  texturedQuad(-a, -b, a, b, static_cast<float>(w) / static_cast<float>(textureWidths[slot]),
               static_cast<float>(h) / static_cast<float>(textureHeights[slot]));
  glPopMatrix();
}

void OpenGLVarizevu::drawSpriteBillboard(int slot, double x, double y, double z, double scale) {
  int savedUnit0 = boundSlot;
  int savedUnit1 = boundSlotUnit1;
  bool savedMipmapped = boundMipmapped != 0;
  bindSlot(slot, -1, false);
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  int w = imageWidths[slot];
  int h = imageHeights[slot];
  float across = static_cast<float>(scale * (w >> 2));
  float up = static_cast<float>(scale * (h >> 1));
  float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  float hv[3];
  float vv[3];
  for (int k = 0; k < 3; ++k) {
    hv[k] = across * m[k * 4];
    vv[k] = up * m[k * 4 + 1];
  }
  float s1 = static_cast<float>(w) / static_cast<float>(textureWidths[slot]);
  float t1 = static_cast<float>(h) / static_cast<float>(textureHeights[slot]);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(p[0] - hv[0], p[1] - hv[1], p[2] - hv[2]);
  glTexCoord2f(s1, 0.0f);
  glVertex3f(p[0] + hv[0], p[1] + hv[1], p[2] + hv[2]);
  glTexCoord2f(s1, t1);
  glVertex3f(p[0] + hv[0] + vv[0], p[1] + hv[1] + vv[1], p[2] + hv[2] + vv[2]);
  glTexCoord2f(0.0f, t1);
  glVertex3f(p[0] - hv[0] + vv[0], p[1] - hv[1] + vv[1], p[2] - hv[2] + vv[2]);
  glEnd();
  bindSlot(savedUnit0, savedUnit1, savedMipmapped);
}

void OpenGLVarizevu::grabScreenArea(int slot, int x, int y, int width, int height) {
  // An empty area has nothing to copy, and GL could not hold an area beyond its limit.
  if (width < 1 || height < 1) return;
  GLint limit = maxTextureSize();
  width = std::min<int>(width, limit);
  height = std::min<int>(height, limit);
  int32_t textureWidth = grabTextureSizeFor(width);
  int32_t textureHeight = grabTextureSizeFor(height);
  forgetTextureBinding();
  if (textureWidths[slot] == textureWidth && textureHeights[slot] == textureHeight &&
      textureNames[slot][0] != 0) {
    glBindTexture(GL_TEXTURE_2D, textureNames[slot][0]);
  } else {
    for (GLuint& name : textureNames[slot]) {
      if (contextReady && name != 0) glDeleteTextures(1, &name);
      name = 0;
    }
    setUnpackDefaults();
    glGenTextures(1, &textureNames[slot][0]);
    glBindTexture(GL_TEXTURE_2D, textureNames[slot][0]);
    setTextureParameters(false, false);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, screenHeight - y - height, width, height);
  textureWidths[slot] = textureWidth;
  textureHeights[slot] = textureHeight;
  imageWidths[slot] = width;
  imageHeights[slot] = height;
  // A mask of the slot's earlier content would answer collisions for a picture that is gone.
  delete[] alphaMasks[slot];
  alphaMasks[slot] = nullptr;
}

bool OpenGLVarizevu::spritesCollide(int slotA, int xA, int yA, int slotB, int xB, int yB) {
  CollisionMask masks[2];
  const int slots[2] = {slotA, slotB};
  for (int k = 0; k < 2; ++k) {
    int slot = slots[k];
    if (textureNames[slot][0] == 0 || textureWidths[slot] < 1 || textureHeights[slot] < 1) {
      return false;  // an empty slot has no pixels to collide with
    }
    int32_t heldWidth = heldTextureSize(textureWidths[slot]);
    int32_t heldHeight = heldTextureSize(textureHeights[slot]);
    if (alphaMasks[slot] == nullptr) {
      alphaMasks[slot] = new uint8_t[static_cast<size_t>(heldWidth) * heldHeight]();
      forgetTextureBinding();
      glBindTexture(GL_TEXTURE_2D, textureNames[slot][0]);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alphaMasks[slot]);
      bindSlot(boundSlot, boundSlotUnit1, boundMipmapped != 0);
    }
    masks[k].alpha = alphaMasks[slot];
    masks[k].textureWidth = heldWidth;
    masks[k].width = std::min(imageWidths[slot], heldWidth);
    masks[k].height = std::min(imageHeights[slot], heldHeight);
  }
  return masksOverlap(masks[0], xA, yA, masks[1], xB, yB);
}

// --- BASIC commands --------------------------------------------------------------------------

namespace {

double loadSpriteCommand(const BasicString& path, double slot, bool normalMap) {
  int number = checkedSlot(slot);
  OpenGLVarizevu* target = renderer();
  if (target == nullptr) return 0.0;
  target->clearSlot(number);
  std::string file = resolvedName(path);
  return target->loadSpriteFile(number, file.c_str(), kSpriteKeyColour, normalMap) ? 1.0 : 0.0;
}

}  // namespace

double loadSprite(const BasicString& path, double slot) {
  return loadSpriteCommand(path, slot, false);
}

double loadBumpSprite(const BasicString& path, double slot) {
  return loadSpriteCommand(path, slot, true);
}

void drawSprite(double slot, double x, double y) {
  int number = checkedSlot(slot);
  if (renderer() != nullptr) renderer()->drawSpriteAt(number, x, y);
}

void drawSpriteStretched(double slot, double x, double y, double width, double height) {
  int number = checkedSlot(slot);
  if (renderer() != nullptr) renderer()->drawSpriteStretched(number, x, y, width, height);
}

void drawSpriteZoomed(double slot, double x, double y, double zoomX, double zoomY) {
  int number = checkedSlot(slot);
  OpenGLVarizevu* target = renderer();
  if (target == nullptr) return;
  double w = target->imageWidths[number];
  double h = target->imageHeights[number];
  double zoomedWidth = std::fabs(w * zoomX);
  double zoomedHeight = std::fabs(h * zoomY);
  target->drawSpriteStretched(number, x - (zoomedWidth - w) / 2, y - (zoomedHeight - h) / 2,
                              zoomedWidth, zoomedHeight);
}

void drawSpriteRotated(double slot, double x, double y, double angle) {
  int number = checkedSlot(slot);
  if (renderer() != nullptr) renderer()->drawSpriteTransformed(number, x, y, angle, 1.0);
}

void drawSpriteRotoZoom(double slot, double x, double y, double angle, double zoom) {
  int number = checkedSlot(slot);
  if (renderer() != nullptr) renderer()->drawSpriteTransformed(number, x, y, angle, zoom);
}

void getSpriteSize(double slot, double& width, double& height) {
  int number = checkedSlot(slot);
  int w = 0;
  int h = 0;
  if (renderer() != nullptr) renderer()->spriteSize(number, &w, &h);
  width = w;
  height = h;
}

double grabSprite(double slot, double x, double y, double width, double height) {
  int number = checkedSlot(slot);
  if (renderer() != nullptr) {
    renderer()->grabScreenArea(number, truncateNumber(x), truncateNumber(y), truncateNumber(width),
                               truncateNumber(height));
  }
  return 1.0;
}

double spriteCollision(double slotA, double xA, double yA, double slotB, double xB, double yB) {
  int a = checkedSlot(slotA);
  int b = checkedSlot(slotB);
  if (renderer() == nullptr) return 0.0;
  return renderer()->spritesCollide(a, truncateNumber(xA), truncateNumber(yA), b,
                                    truncateNumber(xB), truncateNumber(yB))
             ? 1.0
             : 0.0;
}

double saveSprite(double slot, const BasicString& path) {
  int number = checkedSlot(slot);
  OpenGLVarizevu* target = renderer();
  if (target == nullptr || target->textureNames[number][0] == 0 ||
      target->textureWidths[number] < 1 || target->textureHeights[number] < 1) {
    return 0.0;  // an empty slot has no picture to write
  }
  int32_t textureWidth = heldTextureSize(target->textureWidths[number]);
  int32_t textureHeight = heldTextureSize(target->textureHeights[number]);
  std::vector<uint8_t> pixels(static_cast<size_t>(textureWidth) * textureHeight * 3);
  target->forgetTextureBinding();
  glBindTexture(GL_TEXTURE_2D, target->textureNames[number][0]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
  target->bindSlot(target->boundSlot, target->boundSlotUnit1, target->boundMipmapped != 0);
  int32_t width = std::min(target->imageWidths[number], textureWidth);
  int32_t height = std::min(target->imageHeights[number], textureHeight);
  return writeImageFile(path.cString(), pixels.data(), width, height, textureWidth) ? 1.0 : 0.0;
}

double saveScreen(const BasicString& path) {
  OpenGLVarizevu* target = renderer();
  if (target == nullptr || target->screenWidth < 1 || target->screenHeight < 1) return 0.0;
  std::vector<uint8_t> pixels(static_cast<size_t>(target->screenWidth) * target->screenHeight * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target->screenWidth, target->screenHeight, GL_BGR, GL_UNSIGNED_BYTE,
               pixels.data());
  return writeImageFile(path.cString(), pixels.data(), target->screenWidth, target->screenHeight,
                        target->screenWidth)
             ? 1.0
             : 0.0;
}

}  // namespace kestrum
