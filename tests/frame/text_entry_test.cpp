// The text entry's per-frame rule: editing, Enter, and the cursor's idle-frame blinking.
#include "frame/text_entry.h"
#include "frame/frame_commands.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

TEST(TextEntry, BackspaceAndEnterEdit) {
  TextEntry entry;
  entry.text = "abc";
  EXPECT_FALSE(entry.take(8));
  EXPECT_FALSE(entry.take(8));
  EXPECT_TRUE(entry.take(10));
  EXPECT_EQ(entry.text, "a");

  TextEntry empty;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(empty.take(8)) << "backspace on nothing";
  EXPECT_FALSE(empty.take('x'));
  EXPECT_FALSE(empty.take(' '));
  EXPECT_EQ(empty.text, "x ");
}

TEST(TextEntry, CursorShowsAfter21IdleFramesAndTypingKeepsTheCount) {
  TextEntry entry;
  entry.text = "hi";
  for (int frame = 1; frame <= 20; ++frame) entry.take(0);
  EXPECT_EQ(entry.shown(), "hi") << "off for 20 idle frames";
  entry.take(0);
  EXPECT_EQ(entry.shown(), "hi_") << "on at the 21st";
  for (int frame = 1; frame <= 20; ++frame) entry.take(0);
  EXPECT_EQ(entry.shown(), "hi_");
  entry.take(0);
  EXPECT_EQ(entry.shown(), "hi") << "off again 21 frames later";

  // Typed frames are not idle, and do not restart the count either.
  TextEntry typing;
  for (int frame = 1; frame <= 15; ++frame) typing.take(0);
  typing.take('a');
  for (int frame = 1; frame <= 5; ++frame) typing.take(0);
  EXPECT_EQ(typing.shown(), "a");
  typing.take(0);
  EXPECT_EQ(typing.shown(), "a_");
}

}  // namespace
}  // namespace kestrum
