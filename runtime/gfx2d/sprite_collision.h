// The pixel test of sprite collisions over alpha masks.
// Needs: the renderer's slot tables (the masks are cached there).
#pragma once

#include <cstdint>

namespace kestrum {

class OpenGLVarizevu;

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

// The test over two slots (empty slots never collide); the masks are read back once per slot.
bool spritesCollide(OpenGLVarizevu& renderer, int slotA, int xA, int yA, int slotB, int xB, int yB);

}  // namespace kestrum
