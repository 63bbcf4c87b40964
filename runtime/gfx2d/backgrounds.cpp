// Background images: loading a picture into tiles, grabbing the screen into tiles, drawing
// them, and the game's commands that load and grab the persistent background.
// Needs: the renderer's tables, upload and binding; image files; the media resolver.
#include "gfx2d/backgrounds.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/image_files.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"
#include "renderer/texture_upload.h"

namespace kestrum {

namespace {

// Tiles are stored column by column: column k, row r sits at k * kMaxBackgroundTiles + r, so
// column 1, row 2 is at kMaxBackgroundTiles + 2.
int tileIndex(int column, int row) { return column * kMaxBackgroundTiles + row; }

}  // namespace

// A loaded picture's tiles are bounded both by the GL texture limit and by kFileTileLimit.
int32_t fileTileSize(int32_t maxTextureSize) { return std::min(maxTextureSize, kFileTileLimit); }

int32_t grabTileSize(int32_t maxTextureSize, int32_t screenWidth, int32_t screenHeight) {
  // Today's GL limits reach 16384 texels and more: one tile of that side would take a gigabyte
  // for a screen that fits in a far smaller one.
  return std::min(maxTextureSize, textureSizeFor(std::max(screenWidth, screenHeight)));
}

int32_t tilesFor(int32_t length, int32_t tileSize) {
  // A zero or negative length or tile size gives no tiles.
  if (length <= 0 || tileSize <= 0) return 0;
  // Ceiling division done in 64 bits so that a length near the int32 limit cannot overflow. For
  // example, 1000 pixels in 256-pixel tiles gives (1000 + 255) / 256 = 4.
  return static_cast<int32_t>((int64_t{length} + tileSize - 1) / tileSize);
}

bool loadBackground(OpenGLVarizevu& renderer, int index, const char* path) {
  ImageRecord image;
  // A failed read or an empty picture returns before the slot is freed, so the previous background
  // stays intact.
  if (!readImageFile(image, path, kNoKeyColour) || image.width == 0 || image.height == 0) {
    return false;
  }
  const int32_t tile = fileTileSize(maxTextureSize());
  // From here on, any failure returns false with the slot already freed and without setting
  // columns or rows.
  renderer.freeBackground(index);
  BackgroundImage& background = renderer.backgrounds[index];
  int32_t columns = tilesFor(image.width, tile);
  int32_t rows = tilesFor(image.height, tile);
  // The record holds 64 x 64 tiles; a larger picture would write past it.
  if (columns > kMaxBackgroundTiles || rows > kMaxBackgroundTiles) return false;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      int at = tileIndex(k, r);
      if (!uploadTexture(renderer, image, k * tile, r * tile, tile, tile,
                         &background.tileTextures[at], nullptr, false, false)) {
        return false;
      }
      // Every tile is recorded at the full tile size, the last row and column included, since
      // uploadTexture is always asked for a tile-by-tile region.
      background.tileTextureWidths[at] = background.tileTextureHeights[at] = tile;
      background.tileImageWidths[at] = background.tileImageHeights[at] = tile;
    }
  }
  background.columns = columns;
  background.rows = rows;
  return true;
}

void grabBackground(OpenGLVarizevu& renderer, int index) {
  const int32_t screenWidth = renderer.screenWidth;
  const int32_t screenHeight = renderer.screenHeight;
  const int32_t tile = grabTileSize(maxTextureSize(), screenWidth, screenHeight);
  // Unlike loadBackground, an oversized grab is cut down to kMaxBackgroundTiles per side rather
  // than refused.
  const int32_t columns = std::min(tilesFor(screenWidth, tile), kMaxBackgroundTiles);
  const int32_t rows = std::min(tilesFor(screenHeight, tile), kMaxBackgroundTiles);
  BackgroundImage& background = renderer.backgrounds[index];
  // The binds below go straight to GL, behind the renderer's own bookkeeping.
  forgetCachedGLState(renderer);
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      int at = tileIndex(k, r);
      GLuint& name = background.tileTextures[at];
      // An existing texture of the current tile size is reused; any other slot gets a new empty
      // texture.
      if (name != 0 && background.tileTextureWidths[at] == tile &&
          background.tileTextureHeights[at] == tile) {
        glBindTexture(GL_TEXTURE_2D, name);
      } else {
        createEmptyTexture(renderer, &name, tile, tile);
      }
      int32_t w = std::min(tile, screenWidth - k * tile);
      int32_t h = std::min(tile, screenHeight - r * tile);
      // GL reads the framebuffer from the bottom-left corner, so row r counted from the top starts
      // at screenHeight - r * tile - h. For a 600-pixel screen with 512-pixel tiles, row 0 copies
      // 512 lines from y = 88 and row 1 copies 88 lines from y = 0.
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, k * tile, screenHeight - r * tile - h, w, h);
      background.tileTextureWidths[at] = background.tileTextureHeights[at] = tile;
      background.tileImageWidths[at] = w;
      background.tileImageHeights[at] = h;
    }
  }
  background.columns = columns;
  background.rows = rows;
}

void drawBackground(OpenGLVarizevu& renderer, int index) {
  const BackgroundImage& background = renderer.backgrounds[index];
  // A slot that holds no tiles draws nothing.
  if (background.columns == 0 || background.rows == 0) return;
  forgetCachedGLState(renderer);
  glDisable(GL_ALPHA_TEST);
  // Texture unit 1 is switched off so that only the tile's texture on unit 0 colours the quad.
  if (hasMultitexture(renderer.gl)) {
    renderer.gl.activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    renderer.gl.activeTexture(GL_TEXTURE0_ARB);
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
      // Screen y runs downward as negative values: the tile spans from -y - h to -y. Its texture
      // coordinates cover only the filled part, w / textureWidth.
      glVertex2f(x, -y - h);
      glTexCoord2f(w / textureWidth, 0.0f);
      glVertex2f(x + w, -y - h);
      glTexCoord2f(w / textureWidth, h / textureHeight);
      glVertex2f(x + w, -y);
      glTexCoord2f(0.0f, h / textureHeight);
      glVertex2f(x, -y);
      glEnd();
      // Tiles advance by their texture size rather than their image size; only the last row and
      // column are partial, so nothing is left uncovered.
      y += textureHeight;
      columnWidth = textureWidth;
    }
    x += columnWidth;
  }
  // The alpha test is enabled on the way out whatever its state was on entry.
  glEnable(GL_ALPHA_TEST);
}

double loadBackgroundImage(const BasicString& path) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  std::string file = resolvedMediaName(path);
  if (loadBackground(*renderer, 0, file.c_str())) {
    drawBackground(*renderer, 0);
    return 1.0;
  }
  // A failed load leaves slot 0 freed and the colour buffer cleared, and returns 0.
  renderer->freeBackground(0);
  glClear(GL_COLOR_BUFFER_BIT);
  return 0.0;
}

void grabBackgroundImage() {
  // Slot 0 is the background that the game's commands load and draw; the text entry uses slot 3.
  if (engine.renderer != nullptr) grabBackground(*engine.renderer, 0);
}

}  // namespace kestrum
