// Background images: loading a picture into tiles, grabbing the screen into tiles, drawing and
// freeing them, and the three BASIC commands (with the fade-in, which presents frames itself).
// Needs: the renderer (opengl_varizevu.h), image records, the media resolver, presentFrame and
// the alpha mode (primitives.h).
#include "gfx2d/backgrounds.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/media_resolver.h"
#include "engine/engine_state.h"
#include "frame/frame_presentation.h"
#include "gfx2d/image_files.h"
#include "gfx2d/opengl_varizevu.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_slots.h"
#include "platform/gl.h"

namespace kestrum {

namespace {

constexpr double kFadeMs = 1500.0;

GLint maxTextureSize() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? size : 64;
}

int tileIndex(int column, int row) { return column * kMaxBackgroundTiles + row; }

}  // namespace

int32_t fileTileSize(int32_t maxTextureSize) { return std::min(maxTextureSize, kFileTileLimit); }

int32_t grabTileSize(int32_t maxTextureSize, int32_t screenWidth, int32_t screenHeight) {
  // Today's GL limits reach 16384 texels and more: one tile of that side would take a gigabyte
  // for a screen that fits in a far smaller one.
  return std::min(maxTextureSize, textureSizeFor(std::max(screenWidth, screenHeight)));
}

int32_t tilesFor(int32_t length, int32_t tileSize) {
  if (length <= 0 || tileSize <= 0) return 0;
  return static_cast<int32_t>((int64_t{length} + tileSize - 1) / tileSize);
}

bool OpenGLVarizevu::loadBackground(int index, const char* path) {
  ImageRecord image;
  if (!readImageFile(image, path, kNoKeyColour) || image.width == 0 || image.height == 0) {
    return false;
  }
  const int32_t tile = fileTileSize(maxTextureSize());
  freeBackground(index);
  BackgroundImage& background = backgrounds[index];
  int32_t columns = tilesFor(image.width, tile);
  int32_t rows = tilesFor(image.height, tile);
  // The record holds 64 x 64 tiles; a larger picture would write past it.
  if (columns > kMaxBackgroundTiles || rows > kMaxBackgroundTiles) return false;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      int at = tileIndex(k, r);
      if (!uploadTexture(image, k * tile, r * tile, tile, tile, &background.tileTextures[at],
                         nullptr, false, false)) {
        return false;
      }
      background.tileTextureWidths[at] = background.tileTextureHeights[at] = tile;
      background.tileImageWidths[at] = background.tileImageHeights[at] = tile;
    }
  }
  background.columns = columns;
  background.rows = rows;
  return true;
}

void OpenGLVarizevu::grabBackground(int index) {
  const int32_t tile = grabTileSize(maxTextureSize(), screenWidth, screenHeight);
  const int32_t columns = std::min(tilesFor(screenWidth, tile), kMaxBackgroundTiles);
  const int32_t rows = std::min(tilesFor(screenHeight, tile), kMaxBackgroundTiles);
  BackgroundImage& background = backgrounds[index];
  forgetTextureBinding();
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      int at = tileIndex(k, r);
      GLuint& name = background.tileTextures[at];
      if (name != 0 && background.tileTextureWidths[at] == tile &&
          background.tileTextureHeights[at] == tile) {
        glBindTexture(GL_TEXTURE_2D, name);
      } else {
        if (contextReady && name != 0) glDeleteTextures(1, &name);
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tile, tile, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      }
      int32_t w = std::min(tile, screenWidth - k * tile);
      int32_t h = std::min(tile, screenHeight - r * tile);
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, k * tile, screenHeight - r * tile - h, w, h);
      background.tileTextureWidths[at] = background.tileTextureHeights[at] = tile;
      background.tileImageWidths[at] = w;
      background.tileImageHeights[at] = h;
    }
  }
  background.columns = columns;
  background.rows = rows;
}

void OpenGLVarizevu::drawBackground(int index) {
  const BackgroundImage& background = backgrounds[index];
  if (background.columns == 0 || background.rows == 0) return;
  forgetTextureBinding();
  glDisable(GL_ALPHA_TEST);
  if (gl.multiTexCoord2f != nullptr && gl.activeTexture != nullptr) {
    gl.activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    gl.activeTexture(GL_TEXTURE0_ARB);
  }
  glEnable(GL_TEXTURE_2D);
  float x = 0.0f;
  for (int k = 0; k < background.columns; ++k) {
    float y = 0.0f;
    float columnWidth = 0.0f;
    for (int r = 0; r < background.rows; ++r) {
      int at = tileIndex(k, r);
      float w = static_cast<float>(background.tileImageWidths[at]);
      float h = static_cast<float>(background.tileImageHeights[at]);
      float textureWidth = static_cast<float>(background.tileTextureWidths[at]);
      float textureHeight = static_cast<float>(background.tileTextureHeights[at]);
      glBindTexture(GL_TEXTURE_2D, background.tileTextures[at]);
      glBegin(GL_QUADS);
      glTexCoord2f(0.0f, 0.0f);
      glVertex2f(x, -y - h);
      glTexCoord2f(w / textureWidth, 0.0f);
      glVertex2f(x + w, -y - h);
      glTexCoord2f(w / textureWidth, h / textureHeight);
      glVertex2f(x + w, -y);
      glTexCoord2f(0.0f, h / textureHeight);
      glVertex2f(x, -y);
      glEnd();
      y += textureHeight;
      columnWidth = textureWidth;
    }
    x += columnWidth;
  }
  glEnable(GL_ALPHA_TEST);
}

void OpenGLVarizevu::freeBackground(int index) {
  BackgroundImage& background = backgrounds[index];
  if (background.columns != 0) forgetTextureBinding();
  if (contextReady) {
    for (GLuint& name : background.tileTextures) {
      if (name != 0) glDeleteTextures(1, &name);
    }
  }
  std::memset(&background, 0, sizeof background);
}

double loadBackgroundImage(const BasicString& path) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  std::string file = path.cString();
  resolveMediaFile(generalMediaResolver(), path.cString(), file);
  if (renderer->loadBackground(0, file.c_str())) {
    renderer->drawBackground(0);
    return 1.0;
  }
  renderer->freeBackground(0);
  glClear(GL_COLOR_BUFFER_BIT);
  return 0.0;
}

void grabBackgroundImage() {
  if (engine.renderer != nullptr) engine.renderer->grabBackground(0);
}

double fadeInBackgroundImage(const BasicString& path) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  std::string file = path.cString();
  if (resolveMediaFile(generalMediaResolver(), path.cString(), file) == 0) return 0.0;
  renderer->loadBackground(1, file.c_str());
  renderer->freeBackground(0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Each presented frame starts black (background 0 is gone), so the additive picture grows
  // out of black; the fade ends on the clock, whatever the frame rate.
  double end = currentTimeMs() + kFadeMs;
  double remaining = 0.9;
  do {
    setAlphaMode(1.0 - remaining);
    renderer->drawBackground(1);
    presentFrame();
    remaining = (end - currentTimeMs()) / kFadeMs;
  } while (remaining > 0.0 && remaining < 1.0);
  glDisable(GL_BLEND);
  renderer->drawingAlpha = 1.0f;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  renderer->drawBackground(1);
  presentFrame();
  renderer->freeBackground(1);
  return renderer->loadBackground(0, file.c_str()) ? 1.0 : 0.0;
}

}  // namespace kestrum
