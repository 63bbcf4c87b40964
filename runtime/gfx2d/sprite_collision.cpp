// The pixel test of sprite collisions: alpha masks read back from a slot's texture once and
// kept until the slot changes, compared where the two sprites overlap. The masks follow the
// textures' layout (bottom row first) and are read upright through it.
// Needs: the renderer's slot tables and binding, GL.
#include "gfx2d/sprite_collision.h"

#include <algorithm>

#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx2d/sprite_slots.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"
#include "renderer/texture_upload.h"

namespace kestrum {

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

bool spritesCollide(OpenGLVarizevu& renderer, int slotA, int xA, int yA, int slotB, int xB,
                    int yB) {
  CollisionMask masks[2];
  const int slots[2] = {slotA, slotB};
  for (int k = 0; k < 2; ++k) {
    int slot = slots[k];
    if (renderer.textureNames[slot][0] == 0 || renderer.textureWidths[slot] < 1 ||
        renderer.textureHeights[slot] < 1) {
      return false;  // an empty slot has no pixels to collide with
    }
    int32_t heldWidth = heldTextureSize(renderer.textureWidths[slot]);
    int32_t heldHeight = heldTextureSize(renderer.textureHeights[slot]);
    if (renderer.alphaMasks[slot] == nullptr) {
      renderer.alphaMasks[slot] = new uint8_t[static_cast<size_t>(heldWidth) * heldHeight]();
      forgetCachedGLState(renderer);
      glBindTexture(GL_TEXTURE_2D, renderer.textureNames[slot][0]);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, renderer.alphaMasks[slot]);
      restoreSlotBinding(renderer);
    }
    masks[k].alpha = renderer.alphaMasks[slot];
    masks[k].textureWidth = heldWidth;
    masks[k].width = std::min(renderer.imageWidths[slot], heldWidth);
    masks[k].height = std::min(renderer.imageHeights[slot], heldHeight);
  }
  return masksOverlap(masks[0], xA, yA, masks[1], xB, yB);
}

double spriteCollision(double slotA, double xA, double yA, double slotB, double xB, double yB) {
  int a = checkedSlot(slotA);
  int b = checkedSlot(slotB);
  if (engine.renderer == nullptr) return 0.0;
  return spritesCollide(*engine.renderer, a, saturateToInt32(xA), saturateToInt32(yA), b,
                        saturateToInt32(xB), saturateToInt32(yB))
             ? 1.0
             : 0.0;
}

}  // namespace kestrum
