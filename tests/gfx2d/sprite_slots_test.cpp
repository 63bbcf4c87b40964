// Slot numbers from the game: checked, and error 7 outside the table.
#include "gfx2d/sprite_slots.h"

#include <gtest/gtest.h>

#include "core/basic_string.h"
#include "gfx2d/gfx2d_commands.h"

namespace kestrum {
namespace {

TEST(SpriteSlots, SlotNumbersOutsideTheTableAreError7) {
  EXPECT_EQ(checkedSlot(0), 0);
  EXPECT_EQ(checkedSlot(65535.9), 65535);
  EXPECT_EQ(checkedSlot(-0.5), 0);
  EXPECT_EXIT(checkedSlot(65536), ::testing::ExitedWithCode(7), "runtime error 7");
  EXPECT_EXIT(drawSprite(-1, 0, 0), ::testing::ExitedWithCode(7), "runtime error 7");
  EXPECT_EXIT(loadSprite(BasicString("x.bmp"), 1e12), ::testing::ExitedWithCode(7),
              "runtime error 7");
}

}  // namespace
}  // namespace kestrum
