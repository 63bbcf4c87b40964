// Background images: 16 pictures of any size cut into square tile textures (at most 64 x 64
// tiles), filled from image files or by grabbing the screen. Background 0 is the persistent
// one that every frame starts with; 1 holds the incoming picture of the fade-in.
// Needs: the renderer's tables and upload (opengl_varizevu.h), image records, presentFrame.
#pragma once

#include <cstdint>

#include "core/basic_string.h"

namespace kestrum {

inline constexpr int32_t kFileTileLimit = 512;
inline constexpr int kMaxBackgroundTiles = 64;  // per side

// The tile side for pictures from files: the GL limit, at most 512.
int32_t fileTileSize(int32_t maxTextureSize);
// The tile side for screen grabs: the smallest power of two that covers the screen's longer
// side, at most the GL limit.
int32_t grabTileSize(int32_t maxTextureSize, int32_t screenWidth, int32_t screenHeight);
// Tiles of side tileSize needed for length pixels.
int32_t tilesFor(int32_t length, int32_t tileSize);

// BASIC commands.
// Loads a picture as the persistent background and draws it at once; on failure there is no
// background and the screen is cleared. 1 or 0.
double loadBackgroundImage(const BasicString& path);
// The current screen becomes the persistent background.
void grabBackgroundImage();
// Clears the screen and fades the picture in from black over 1.5 s; it then becomes the
// persistent background. Returns the result of that final load.
double fadeInBackgroundImage(const BasicString& path);

}  // namespace kestrum
