// Sprite slots: the steps of turning an image into a slot's textures (power-of-two size, the
// row flip, colour bleeding, the mipmap chain, the normal-map conversion), the pixel test of
// sprite collisions, and the BASIC commands that load, draw, grab, collide and save sprites.
// The renderer's member operations behind them are in sprite_slots.cpp too.
// Texture row 0 holds an image's bottom row, so t = 0 is a sprite's lower edge.
// Needs: image records (image_files.h), the renderer's tables (opengl_varizevu.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/basic_string.h"

namespace kestrum {

struct ImageRecord;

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

// A sprite's alpha bytes as the collision test reads them: the mask of its texture and the
// part of the image inside that texture.
struct CollisionMask {
  const uint8_t* alpha = nullptr;
  int32_t textureWidth = 0;
  int32_t width = 0;   // image width, at most the texture width
  int32_t height = 0;  // image height, at most the texture height
};
// True when a pixel that is not transparent in a lies over a fully opaque (255) pixel of b,
// with the sprites' top-left corners at (xA, yA) and (xB, yB).
bool masksOverlap(const CollisionMask& a, int xA, int yA, const CollisionMask& b, int xB, int yB);

// BASIC commands. A slot outside 0 .. 65535 is runtime error 7.
double loadSprite(const BasicString& path, double slot);
double loadBumpSprite(const BasicString& path, double slot);
void drawSprite(double slot, double x, double y);
void drawSpriteStretched(double slot, double x, double y, double width, double height);
void drawSpriteZoomed(double slot, double x, double y, double zoomX, double zoomY);
void drawSpriteRotated(double slot, double x, double y, double angle);
void drawSpriteRotoZoom(double slot, double x, double y, double angle, double zoom);
void getSpriteSize(double slot, double& width, double& height);
double grabSprite(double slot, double x, double y, double width, double height);
double spriteCollision(double slotA, double xA, double yA, double slotB, double xB, double yB);
// The slot's image, upright, to a PNG (name ending in ".png") or BMP file. 1 or 0.
double saveSprite(double slot, const BasicString& path);
// The whole back buffer to a PNG or BMP file. 1 or 0.
double saveScreen(const BasicString& path);

namespace gfx2d {
// Numbers from the game arrive as doubles; out of range or not a number must not be undefined.
int truncateNumber(double value);
// A slot number from the game, checked: runtime error 7 outside 0 .. 65535.
int checkedSlot(double slot);
}  // namespace gfx2d

}  // namespace kestrum
