// Background images: 16 pictures of any size cut into square tile textures (at most 64 x 64
// tiles), filled from image files or by grabbing the screen. Background 0 is the persistent
// one that every frame starts with; 1 holds the incoming picture of the fade-in.
// Needs: the renderer's tables and upload, image records.
#pragma once

#include <cstdint>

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

class OpenGLVarizevu;

// Loads a picture file into background index, replacing what it held. False (the background
// empty) when the file does not load or needs more than 64 tiles a side.
bool loadBackground(OpenGLVarizevu& renderer, int index, const char* path);
// The whole screen into background index.
void grabBackground(OpenGLVarizevu& renderer, int index);
// Draws background index from the viewport's top-left corner, blending as the alpha mode says.
void drawBackground(OpenGLVarizevu& renderer, int index);

}  // namespace kestrum
