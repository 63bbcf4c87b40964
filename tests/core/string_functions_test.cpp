// Text functions and text/text comparisons: byte order, the length rule of equality, search,
// substring and replace corners, character codes as signed bytes, and positions outside a text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/string_functions.h"

namespace kestrum {
namespace {

// The text is built from the pointer and length rather than stopping at a zero byte, so embedded
// zeros and the exact length are compared.
std::string bytesOf(const BasicString& s) { return std::string(s.text, s.length); }

// Each relation for all four pairings of text and BasicString must agree with strcmp's order.
TEST(StringFunctionsTest, ComparisonsFollowByteOrderInEveryPairing) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of strcmp(a, b)
  };
  // "a" sorts above "B" because 97 exceeds 66 with no case folding. A byte of 0xE9 (233 unsigned)
  // sorts above 'z' (122), which a signed char comparison would reverse.
  for (Case c : std::vector<Case>{{"abc", "abc", 0},
                                  {"10", "9", -1},
                                  {"a", "B", 1},
                                  {"", "a", -1},
                                  {"ab", "abc", -1},
                                  {"\xE9", "z", 1},  // bytes compare unsigned
                                  {"", "", 0}}) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    BasicString sa(c.a);
    BasicString sb(c.b);
    auto check = [&](auto a, auto b) {
      EXPECT_EQ(compareEqual(a, b), c.order == 0 ? 1.0 : 0.0);
      EXPECT_EQ(compareNotEqual(a, b), c.order != 0 ? 1.0 : 0.0);
      EXPECT_EQ(compareLess(a, b), c.order < 0 ? 1.0 : 0.0);
      EXPECT_EQ(compareGreater(a, b), c.order > 0 ? 1.0 : 0.0);
      EXPECT_EQ(compareLessEqual(a, b), c.order <= 0 ? 1.0 : 0.0);
      EXPECT_EQ(compareGreaterEqual(a, b), c.order >= 0 ? 1.0 : 0.0);
    };
    check(c.a, c.b);
    check(c.a, sb);
    check(sa, c.b);
    check(sa, sb);
    // Only the sign of compareText's raw result is defined here. It is reduced to -1, 0 or 1
    // before comparing.
    int raw = compareText(sa, c.b);
    EXPECT_EQ((raw > 0) - (raw < 0), c.order);
  }
}

TEST(StringFunctionsTest, EqualityOfTwoStringsAlsoComparesLength) {
  BasicString shorter("ab");
  BasicString longer("abc");
  // Writing a zero byte inside the text leaves the length at 3. The two strings then share every
  // byte up to the zero but differ in length.
  setCharAt(longer, 2, 0);  // same bytes before the zero, length still 3
  EXPECT_EQ(longer.length, 3u);
  EXPECT_EQ(compareEqual(shorter, longer), 0.0);
  EXPECT_EQ(compareNotEqual(shorter, longer), 1.0);
  // Against a plain text only the bytes count.
  EXPECT_EQ(compareEqual(longer, "ab"), 1.0);
  // Less-or-equal still holds for the shorter string even though equality fails on length.
  EXPECT_EQ(compareLessEqual(shorter, longer), 1.0);
}

// findText returns the zero-based offset of the first match, or -1 when there is none, as a
// double. An empty needle matches at 0 even in an empty haystack. The search is case-sensitive,
// and a needle longer than the haystack gives -1.
TEST(StringFunctionsTest, FindTextInEveryPairing) {
  struct Case {
    const char* haystack;
    const char* needle;
    double offset;
  };
  for (Case c : std::vector<Case>{{"hello", "lo", 3},
                                  {"hello", "", 0},
                                  {"hello", "x", -1},
                                  {"", "", 0},
                                  {"", "a", -1},
                                  {"abab", "ab", 0},
                                  {"hello", "hello!", -1},
                                  {"Hello", "h", -1}}) {
    SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle);
    BasicString h(c.haystack);
    BasicString n(c.needle);
    EXPECT_EQ(findText(c.haystack, c.needle), c.offset);
    EXPECT_EQ(findText(c.haystack, n), c.offset);
    EXPECT_EQ(findText(h, c.needle), c.offset);
    EXPECT_EQ(findText(h, n), c.offset);
  }
  // Two default BasicStrings behave like an empty needle in an empty text.
  EXPECT_EQ(findText(BasicString(), BasicString()), 0.0);
}

TEST(StringFunctionsTest, SubstringCorners) {
  struct Case {
    double start;
    double count;
    const char* expected;
  };
  BasicString hello("Hello");
  for (Case c : std::vector<Case>{{1, 3, "ell"},
                                  {3, 10, "lo"},
                                  {0, 5, "Hello"},
                                  {5, 1, ""},
                                  {6, 1, ""},
                                  {-1, 2, ""},
                                  {2, 0, ""},
                                  {2, -3, ""},
                                  {1.9, 2.9, "el"},
                                  {2147483647.0, 2147483647.0, ""},
                                  {-1e300, 1e300, ""},
                                  {NAN, 2, "He"}}) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
    BasicString part = substring(hello, c.start, c.count);
    EXPECT_EQ(bytesOf(part), c.expected);
    // Every result, even an empty one, must be zero-terminated right after its length.
    EXPECT_EQ(part.text[part.length], 0);
  }
  EXPECT_STREQ(hello.cString(), "Hello");
}

// Matches are found left to right, and scanning resumes after each replaced match without
// rescanning the inserted text. So "aaaa" with "aa" replaced by "aaa" hits offsets 0 and 2, giving
// six bytes. "aaa" with "a" replaced by "aa" ends with six bytes rather than looping. An empty
// search returns the text unchanged.
TEST(StringFunctionsTest, ReplaceAllCorners) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  };
  for (Case c : std::vector<Case>{{"x.y.z", ".", "--", "x--y--z"},
                                  {"aaaa", "aa", "aaa", "aaaaaa"},
                                  {"abc", "", "X", "abc"},
                                  {"abcabc", "b", "B", "aBcaBc"},
                                  {"abcabc", "bc", "", "aa"},
                                  {"aaa", "a", "aa", "aaaaaa"},
                                  {"none", "x", "y", "none"},
                                  {"", "a", "b", ""},
                                  {"same", "same", "done", "done"}}) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.search + " / " + c.replacement);
    BasicString source(c.text);
    BasicString result = replaceAll(source, c.search, c.replacement);
    EXPECT_EQ(bytesOf(result), c.expected);
    EXPECT_STREQ(source.cString(), c.text) << "the caller's string is not changed";
  }
}

// Only A to Z and a to z change case, and bytes above 127 pass through untouched. Both functions
// return new strings, so the source keeps its mixed case.
TEST(StringFunctionsTest, CaseMappingTouchesAsciiLettersOnly) {
  BasicString mixed("AbC 09 \xC4\xE4 zZ");
  EXPECT_EQ(bytesOf(toLowerCase(mixed)), "abc 09 \xC4\xE4 zz");
  EXPECT_EQ(bytesOf(toUpperCase(mixed)), "ABC 09 \xC4\xE4 ZZ");
  EXPECT_EQ(bytesOf(mixed), "AbC 09 \xC4\xE4 zZ");
  EXPECT_EQ(toLowerCase(BasicString()).length, 0u);
}

// charCode reads the first byte as a signed char, so 0xE9 (233) gives 233 - 256 = -23, and an
// empty text gives 0. charAt truncates its position, so 2.7 picks index 2, 'c' = 99. 0xFF reads as
// -1.
TEST(StringFunctionsTest, CharacterCodesAreSignedBytes) {
  EXPECT_EQ(charCode(BasicString("\xE9t\xE9")), -23.0);
  EXPECT_EQ(charCode(BasicString("A")), 65.0);
  EXPECT_EQ(charCode(BasicString()), 0.0);
  EXPECT_EQ(charAt(BasicString("a\xFF"), 1), -1.0);
  EXPECT_EQ(charAt(BasicString("abc"), 2.7), 99.0);

  struct Case {
    double code;
    const char* expected;
  };
  // The code is truncated and its low byte becomes the single character: 321 = 256 + 65 gives "A".
  // A low byte of 0 gives an empty text because the zero would end it, and -1 gives the byte 0xFF.
  for (Case c : std::vector<Case>{{65, "A"},
                                  {65.9, "A"},
                                  {0, ""},
                                  {256, ""},
                                  {-1, "\xFF"},
                                  {321, "A"},
                                  {65536 + 66, "B"},  // truncated to 16 bits first
                                  {-23, "\xE9"},
                                  {NAN, ""},
                                  {1e300, "\xFF"}}) {
    SCOPED_TRACE(c.code);
    BasicString s = charFromCode(c.code);
    EXPECT_EQ(bytesOf(s), c.expected);
    EXPECT_EQ(s.text[s.length], 0);
  }
}

// Positions below 0 or at or past the length leave the string alone. charAt gives 0, and setCharAt
// and truncateAt do nothing. At position 3, which equals the length, the terminator must not be
// overwritten.
TEST(StringFunctionsTest, PositionsOutsideTheTextAreHarmless) {
  BasicString s("abc");
  for (double position : {-1.0, 3.0, 4.0, 1e12, -1e12}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(charAt(s, position), 0.0);
    setCharAt(s, position, 'x');
    truncateAt(s, position);
    EXPECT_EQ(bytesOf(s), "abc");
    EXPECT_EQ(s.text[3], 0);
  }
  BasicString empty;
  setCharAt(empty, 0, 'x');
  truncateAt(empty, 0);
  // Writing to an empty string must neither write into nor detach from the shared empty buffer.
  EXPECT_TRUE(empty.usesSharedEmptyBuffer());
  EXPECT_STREQ(empty.cString(), "");
  EXPECT_EQ(charAt(empty, 0), 0.0);
}

TEST(StringFunctionsTest, SetCharAtAndTruncateAtInsideTheText) {
  BasicString s("hello");
  setCharAt(s, 0, 'J');
  // The code -23 is stored as the byte 0xE9, the inverse of charCode's signed reading.
  setCharAt(s, 4, -23);
  EXPECT_EQ(bytesOf(s), "Jell\xE9");
  // truncateAt truncates 2.5 to 2 and shortens the length along with the text.
  truncateAt(s, 2.5);
  EXPECT_EQ(bytesOf(s), "Je");
  EXPECT_EQ(stringLength(s), 2.0);
}

// slashPath rewrites each backslash to a slash in place and returns the resulting length, 23 here
// and 0 for an empty string.
TEST(StringFunctionsTest, SlashPathRewritesInPlace) {
  BasicString path("C:\\games\\quend\\data.txt");
  EXPECT_EQ(slashPath(path), 23.0);
  EXPECT_STREQ(path.cString(), "C:/games/quend/data.txt");
  BasicString empty;
  EXPECT_EQ(slashPath(empty), 0.0);
}

// Each byte becomes two uppercase hex digits. The count truncates, so 1.9 covers one byte, and a
// zero or negative count or a null pointer gives an empty text.
TEST(StringFunctionsTest, HexTextWritesHighNibbleFirst) {
  const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0xFF, 0x10};
  BasicString hex = hexText(bytes, 5);
  EXPECT_EQ(bytesOf(hex), "00AB7FFF10");
  EXPECT_EQ(bytesOf(hexText(bytes, 1.9)), "00");
  EXPECT_EQ(hexText(bytes, 0).length, 0u);
  EXPECT_EQ(hexText(bytes, -4).length, 0u);
  EXPECT_EQ(hexText(nullptr, 4).length, 0u);
}

// numberTextLength matches the length of numberToText's output: "3" is 1, "-2.5" is 4, and
// "0.3333333333" is 12.
TEST(StringFunctionsTest, LengthsOfTextsAndNumberTexts) {
  EXPECT_EQ(stringLength(BasicString("four")), 4.0);
  EXPECT_EQ(stringLength(BasicString()), 0.0);
  EXPECT_EQ(numberTextLength(3.0), 1.0);
  EXPECT_EQ(numberTextLength(-2.5), 4.0);
  EXPECT_EQ(numberTextLength(1.0 / 3), 12.0);
}

}  // namespace
}  // namespace kestrum
