// BasicString: the empty state, the 512-byte growth rule, assignment and appending of every
// operand, concatenation pairings, the outside-writer protocol and trailing-control trimming.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/basic_string.h"

namespace kestrum {
namespace {

// Takes length bytes rather than stopping at a terminator, so a wrong length shows as a mismatch.
std::string bytesOf(const BasicString& s) { return std::string(s.text, s.length); }

TEST(BasicStringTest, DefaultStringAllocatesNothing) {
  BasicString s;
  EXPECT_EQ(s.length, 0u);
  // A default string has capacity 0 and sits on the shared empty buffer, which must never be
  // written.
  EXPECT_EQ(s.capacity, 0u);
  EXPECT_TRUE(s.usesSharedEmptyBuffer());
  EXPECT_STREQ(s.cString(), "");
  EXPECT_NE(s.cString(), s.text) << "cString of an empty string is a separate static text";

  // Appending nothing or trimming an empty string must not write into the shared buffer.
  s.append("");
  s.trimTrailingControl();
  s.recountLength();
  EXPECT_TRUE(s.usesSharedEmptyBuffer());
  EXPECT_EQ(s.length, 0u);
}

TEST(BasicStringTest, CapacityIsTheNextMultipleOf512AboveTheLength) {
  struct Case {
    uint32_t length;
    uint32_t capacity;
  };
  // Capacity is (length / 512 + 1) × 512, always above the length so the terminator fits: 511
  // gives 512, 512 gives 1024, and 70000 gives 137 × 512 = 70144.
  for (Case c : std::vector<Case>{{0, 512},
                                  {1, 512},
                                  {511, 512},
                                  {512, 1024},
                                  {1023, 1024},
                                  {1024, 1536},
                                  {70000, 70144}}) {
    SCOPED_TRACE(c.length);
    std::string source(c.length, 'x');
    BasicString s(source.c_str());
    EXPECT_EQ(s.length, c.length);
    EXPECT_EQ(s.capacity, c.capacity);
    // The byte at index length is the terminator.
    EXPECT_EQ(s.text[c.length], 0);

    BasicString reserved;
    // reserve follows the same rule for a requested length.
    reserved.reserve(c.length);
    EXPECT_EQ(reserved.capacity, c.capacity);
  }
}

TEST(BasicStringTest, ReserveBelowCapacityKeepsTheBufferAndGrowthKeepsTheText) {
  BasicString s("hello");
  char* before = s.text;
  // 511 still fits in 512 with room for the terminator, so the buffer stays.
  s.reserve(511);
  EXPECT_EQ(s.text, before);
  EXPECT_EQ(s.capacity, 512u);
  // 100000 / 512 is 195 with a remainder, so the capacity becomes 196 × 512 = 100352, and the text
  // moves across.
  s.reserve(100000);
  EXPECT_EQ(s.capacity, 100352u);
  EXPECT_STREQ(s.text, "hello");
  EXPECT_EQ(s.length, 5u);
}

TEST(BasicStringTest, AssignsNumbersByTheNumberTextRule) {
  BasicString s;
  s.assign(int32_t{-17});
  EXPECT_STREQ(s.cString(), "-17");
  // Assigning a number allocates the first 512-byte block.
  EXPECT_EQ(s.capacity, 512u);
  s.assign(2.5);
  EXPECT_STREQ(s.cString(), "2.5");
  // The float is shown with ten significant digits after widening, so its binary error appears as
  // 0.1000000015. Trailing zeros are dropped, as 0.5 and 3 show.
  s.assign(0.1f);
  EXPECT_STREQ(s.cString(), "0.1000000015");
  EXPECT_STREQ(BasicString(3.0).cString(), "3");
  // The most negative 32-bit value prints in full.
  EXPECT_STREQ(BasicString(int32_t{-2147483647 - 1}).cString(), "-2147483648");
  EXPECT_STREQ(BasicString(0.5f).cString(), "0.5");
}

TEST(BasicStringTest, CopiesNeverShareABuffer) {
  BasicString original("abc");
  BasicString copy(original);
  BasicString assigned;
  assigned = original;
  EXPECT_NE(copy.text, original.text);
  EXPECT_NE(assigned.text, original.text);
  copy.text[0] = 'X';
  assigned.text[1] = 'Y';
  EXPECT_STREQ(original.cString(), "abc");
  EXPECT_STREQ(copy.cString(), "Xbc");
  EXPECT_STREQ(assigned.cString(), "aYc");

  BasicString moved(std::move(copy));
  EXPECT_STREQ(moved.cString(), "Xbc");
  // Moving leaves the source on the shared empty buffer with length 0.
  EXPECT_TRUE(copy.usesSharedEmptyBuffer());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(copy.length, 0u);
}

TEST(BasicStringTest, AssignAndAppendFromItsOwnBuffer) {
  BasicString s("abcdef");
  // The source starts two bytes into the string's own buffer, so the copy overlaps its
  // destination.
  s.assign(s.text + 2);
  EXPECT_EQ(bytesOf(s), "cdef");
  // Assigning a string to itself must leave it unchanged.
  s.assign(s);
  EXPECT_EQ(bytesOf(s), "cdef");

  // A piece of its own text that must survive the buffer moving while it grows.
  BasicString grown(std::string(500, 'p').c_str());
  grown.append(grown.text + 100);
  // 500 + 400 bytes is 900, past the 512 capacity, so the buffer is reallocated while its own text
  // is the source.
  EXPECT_EQ(grown.length, 900u);
  EXPECT_EQ(bytesOf(grown), std::string(500, 'p') + std::string(400, 'p'));
}

TEST(BasicStringTest, AppendingAStringToItselfDoublesIt) {
  BasicString s("ab");
  // Each append doubles the 2 bytes, so ten appends give 2 × 2^10 = 2048. The capacity is the next
  // multiple of 512 above, 2560.
  for (int i = 0; i < 10; ++i) s.append(s);
  EXPECT_EQ(s.length, 2048u);
  EXPECT_EQ(s.capacity, 2560u);
  std::string expected;
  for (int i = 0; i < 1024; ++i) expected += "ab";
  EXPECT_EQ(bytesOf(s), expected);
  EXPECT_EQ(s.text[s.length], 0);
}

TEST(BasicStringTest, AppendsEveryOperandKind) {
  BasicString tail("-t");
  BasicString s;
  s += "x=";
  s += int32_t{42};
  s += tail;
  s += 0.25f;
  s += -1.5;
  s.append(" ").append(int32_t{7}).append(2.0);
  EXPECT_STREQ(s.cString(), "x=42-t0.25-1.5 72");
  // The length matches the terminator's position, so no append left a stray byte.
  EXPECT_EQ(s.length, std::strlen(s.text));
  // A null text appends nothing.
  s.append(static_cast<const char*>(nullptr));
  EXPECT_STREQ(s.cString(), "x=42-t0.25-1.5 72");
}

TEST(BasicStringTest, AppendingOneCharacterAtATimeKeepsTheRuleAndTheText) {
  // Past the point where the heap block grows ahead of capacity, the rule must still hold.
  BasicString s;
  // 2^20 bytes, one per append.
  const uint32_t total = 1 << 20;
  char one[2] = {0, 0};
  for (uint32_t i = 0; i < total; ++i) {
    one[0] = static_cast<char>('a' + i % 26);
    s.append(one);
    if (i == 70000) {
      // After this append the length is 70001, whose capacity is 137 × 512 = 70144, the same as
      // for a string built in one go.
      EXPECT_EQ(s.capacity, 70144u);
    }
  }
  EXPECT_EQ(s.length, total);
  // 2^20 is itself a multiple of 512, so the capacity is one block more, 2^20 + 512.
  EXPECT_EQ(s.capacity, total + 512);
  // Samples every 4099th byte against the repeating a to z pattern.
  for (uint32_t i = 0; i < total; i += 4099) {
    ASSERT_EQ(s.text[i], static_cast<char>('a' + i % 26)) << i;
  }
  EXPECT_EQ(s.text[total], 0);
}

TEST(BasicStringTest, ConcatenatesEveryPairing) {
  BasicString left("L");
  BasicString right("R");
  struct Case {
    const char* name;
    std::function<BasicString()> build;
    const char* expected;
  };
  std::vector<Case> cases = {
      {"text+text", [] { return concat("a", "b"); }, "ab"},
      {"text+string", [&] { return concat("a", right); }, "aR"},
      {"text+int", [] { return concat("n=", int32_t{-3}); }, "n=-3"},
      {"text+float", [] { return concat("f=", 0.1f); }, "f=0.1000000015"},
      {"text+real", [] { return concat("r=", 2.5); }, "r=2.5"},
      {"string+text", [&] { return concat(left, "b"); }, "Lb"},
      {"string+string", [&] { return concat(left, right); }, "LR"},
      {"string+int", [&] { return concat(left, int32_t{12}); }, "L12"},
      {"string+float", [&] { return concat(left, 1.5f); }, "L1.5"},
      {"string+real", [&] { return concat(left, 1e10); }, "L1.e+10"},
      {"int+text", [] { return concat(int32_t{5}, "x"); }, "5x"},
      {"int+string", [&] { return concat(int32_t{5}, right); }, "5R"},
      {"float+text", [] { return concat(0.5f, "x"); }, "0.5x"},
      {"float+string", [&] { return concat(0.5f, right); }, "0.5R"},
      {"real+text", [] { return concat(1.0 / 3, "x"); }, "0.3333333333x"},
      {"real+string", [&] { return concat(-0.0, right); }, "0R"},
      {"operator string+text", [&] { return left + "b"; }, "Lb"},
      {"operator text+string", [&] { return "a" + right; }, "aR"},
      {"operator string+string", [&] { return left + right; }, "LR"},
      {"operator string+int", [&] { return left + 3; }, "L3"},
      {"operator real+string", [&] { return 2.5 + right; }, "2.5R"},
      {"empty+empty", [] { return concat("", BasicString()); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BasicString result = c.build();
    EXPECT_STREQ(result.cString(), c.expected);
    EXPECT_EQ(result.length, std::strlen(c.expected));
    // Every result has room beyond its length, the empty one included.
    EXPECT_GT(result.capacity, result.length);
  }
  // Concatenation leaves both operands as they were.
  EXPECT_STREQ(left.cString(), "L");
  EXPECT_STREQ(right.cString(), "R");
}

TEST(BasicStringTest, OutsideWriterThenRecount) {
  BasicString s;
  // Asking for 100 writable bytes gives the 512 block, and the length is left for recountLength to
  // find.
  char* buffer = s.writableBuffer(100);
  EXPECT_EQ(s.capacity, 512u);
  std::strcpy(buffer, "written");
  // recountLength takes the length from the terminator the writer put there.
  s.recountLength();
  EXPECT_EQ(s.length, 7u);
  EXPECT_STREQ(s.cString(), "written");

  // A writer that filled every byte without a terminator: the text keeps one anyway.
  buffer = s.writableBuffer(0);
  std::memset(buffer, 'z', s.capacity);
  s.recountLength();
  // With no terminator in the buffer, the last byte becomes one, so the length is capacity minus
  // 1.
  EXPECT_EQ(s.length, s.capacity - 1);
  EXPECT_EQ(s.text[s.length], 0);

  BasicString empty;
  // Recounting a default string stays at 0.
  empty.recountLength();
  EXPECT_EQ(empty.length, 0u);
}

TEST(BasicStringTest, TrimsTrailingControlAndHighBytes) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // Bytes below space and bytes from 0x80 up are cut from the end only. A space, and a tab
  // followed by other text, are kept.
  for (Case c : std::vector<Case>{{"abc\r\n", "abc"},
                                  {"abc\xE4", "abc"},
                                  {"a\tb \x1F\x80\xFF\n", "a\tb "},
                                  {"\r\n\x01", ""},
                                  {"keep me", "keep me"},
                                  {"", ""}}) {
    SCOPED_TRACE(c.input);
    BasicString s(c.input);
    s.trimTrailingControl();
    EXPECT_EQ(bytesOf(s), c.expected);
    EXPECT_EQ(s.text[s.length], 0);
  }
}

}  // namespace
}  // namespace kestrum
