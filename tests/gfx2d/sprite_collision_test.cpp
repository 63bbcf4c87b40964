// The pixel test of sprite collisions over alpha masks, without GL.
#include "gfx2d/sprite_collision.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrum {
namespace {

// The mask points into the vector's storage rather than holding its own. Each vector must outlive
// the masks built from it, as solid, half and topOnly do here.
CollisionMask mask(const std::vector<uint8_t>& alpha, int textureWidth, int width, int height) {
  return CollisionMask{alpha.data(), textureWidth, width, height};
}

TEST(SpriteCollision, MaskOverlaps) {
  // 4 x 4 masks in textures 4 wide; texture row 0 is a sprite's bottom row.
  std::vector<uint8_t> solid(16, 255);
  std::vector<uint8_t> half(16, 128);
  std::vector<uint8_t> topOnly(16, 0);
  for (int c = 0; c < 4; ++c) topOnly[3 * 4 + c] = 255;  // texture row 3: the top
  CollisionMask a = mask(solid, 4, 4, 4);
  CollisionMask h = mask(half, 4, 4, 4);
  CollisionMask t = mask(topOnly, 4, 4, 4);
  struct Case {
    const char* what;
    const CollisionMask& first;
    int xA, yA;
    const CollisionMask& second;
    int xB, yB;
    bool collide;
  };
  // A mask at (x,y) covers x..x+3 and y..y+3, with y growing downward. At (3,3) two squares share
  // one pixel, and at (4,0) or (0,4) they only touch. Alpha 128 counts as solid in the first mask
  // but not in the second. topOnly's opaque row lies at y 0, which a square at y -3 reaches. A
  // square at y 3 meets only its transparent row. The two far x positions differ by 4294967200,
  // which is more than an int32 holds.
  const Case cases[] = {
      {"same place", a, 0, 0, a, 0, 0, true},
      {"one pixel overlap", a, 0, 0, a, 3, 3, true},
      {"touching right edge", a, 0, 0, a, 4, 0, false},
      {"touching bottom edge", a, 0, 0, a, 0, 4, false},
      {"negative positions", a, -10, -10, a, -7, -7, true},
      {"half alpha over opaque", h, 0, 0, a, 1, 1, true},
      {"opaque over half alpha", a, 0, 0, h, 1, 1, false},
      {"on the top row", t, 0, 0, a, 0, -3, true},
      {"on the bottom row only", t, 0, 0, a, 0, 3, false},
      {"far positions do not overflow", a, 2147483600, 0, a, -2147483600, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(masksOverlap(c.first, c.xA, c.yA, c.second, c.xB, c.yB), c.collide) << c.what;
  }
}

}  // namespace
}  // namespace kestrum
