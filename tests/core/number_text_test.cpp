// Number text: the 10-digit text form and its notation switch, integer text, the atof-style
// reading (without hexadecimal, inf or nan), text/number comparisons with their NaN rules, and
// the formatter including widths that would overrun a fixed buffer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/string_functions.h"

namespace kestrum {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each case pins the switch between plain and exponent notation. A value prints plainly when it
// rounds to at most ten integer digits and is at least 0.0001 in size, with trailing zeros
// removed. Otherwise it prints in exponent form, with at least two exponent digits and a dot kept
// after a lone mantissa digit. For example, 9999999999.5 rounds to 1e10, which has eleven digits,
// so it prints as "1.e+10".
TEST(NumberTextTest, RealsPrintWithTenSignificantDigits) {
  struct Case {
    double value;
    const char* expected;
  };
  // Negative zero prints as "0" with no sign, and NaN prints as "nan" whatever its sign. The
  // smallest subnormal still shows ten significant digits.
  for (Case c : std::vector<Case>{
           {3.0, "3"},
           {0.0, "0"},
           {-0.0, "0"},
           {-2.5, "-2.5"},
           {0.1, "0.1"},
           {1.0 / 3, "0.3333333333"},
           {2.0 / 3, "0.6666666667"},
           {-17, "-17"},
           {123456.7891, "123456.7891"},
           {1234567890, "1234567890"},
           {9999999999.0, "9999999999"},
           {-9999999999.0, "-9999999999"},
           {9999999999.5, "1.e+10"},  // rounds up to 11 digits
           {1e10, "1.e+10"},
           {12345678901.0, "1.23456789e+10"},
           {1e15, "1.e+15"},
           {1e100, "1.e+100"},
           {DBL_MAX, "1.797693135e+308"},
           {0.0001, "0.0001"},
           {0.00012345, "0.00012345"},
           {0.00001, "1.e-05"},
           {1.5e-7, "1.5e-07"},
           {-1e-300, "-1.e-300"},
           {4.9406564584124654e-324, "4.940656458e-324"},
           {kInf, "inf"},
           {-kInf, "-inf"},
           {kNaN, "nan"},
           {-kNaN, "nan"},
       }) {
    SCOPED_TRACE(c.expected);
    BasicString text = numberToText(c.value);
    EXPECT_STREQ(text.cString(), c.expected);
    // The stored length must equal the visible characters exactly, with no terminator or padding
    // counted.
    EXPECT_EQ(text.length, std::string(c.expected).size());
    // The result carries capacity 512 however short the text is, so a change in how numberToText
    // sizes its result fails here.
    EXPECT_EQ(text.capacity, 512u);
  }
}

// The float goes through double first. 0.1f is not 0.1 in binary, and ten digits of the widened
// value show that error. 0.5f and 2^24 are exact in float, so they print exactly.
TEST(NumberTextTest, FloatsAreWidenedBeforeConversion) {
  EXPECT_STREQ(numberToText(0.1f).cString(), "0.1000000015");
  EXPECT_STREQ(numberToText(0.5f).cString(), "0.5");
  EXPECT_STREQ(numberToText(16777216.0f).cString(), "16777216");
}

TEST(NumberTextTest, IntegersPrintAllTheirDigits) {
  struct Case {
    int32_t value;
    const char* expected;
  };
  // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit int.
  // Negating it would give a wider type, which brace-initialising int32_t rejects as narrowing.
  for (Case c : std::vector<Case>{{0, "0"},
                                  {7, "7"},
                                  {-5, "-5"},
                                  {2147483647, "2147483647"},
                                  {-2147483647 - 1, "-2147483648"}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(integerToText(c.value).cString(), c.expected);
  }
}

TEST(NumberTextTest, NumberTextReadsBackToTenDigits) {
  for (double value : {1.0 / 3, -2.5, 1e10, 12345678901.0, 1.5e-7, 6.02214076e23, 1e-300}) {
    SCOPED_TRACE(value);
    double back = textToNumber(numberToText(value));
    // Ten significant digits lose at most half a unit in the tenth digit, a relative error of
    // 5e-10. The tolerance of |value| * 1e-9 allows twice that. For 1/3 the text 0.3333333333 is
    // off by about 3.3e-11, well inside 3.3e-10.
    EXPECT_NEAR(back, value, std::fabs(value) * 1e-9);
  }
}

// The reading skips leading spaces, tabs, newlines and carriage returns. It then takes one sign
// directly before the number, digits with at most one dot, and an exponent only when digits follow
// it. It stops at the first byte that does not fit and gives 0 when no digits were read. Overflow
// gives a signed infinity and underflow gives 0.
TEST(NumberTextTest, TextReadsItsLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double expected;
  };
  // Some traced cases: "1e+" gives 1 because its exponent has no digits. "1.5.5" stops at the
  // second dot and gives 1.5. "- 5" gives 0 because a space separates sign and digit. "1.#INF"
  // stops at '#' and gives 1.
  for (Case c : std::vector<Case>{{"  12.5abc", 12.5},
                                  {"abc", 0},
                                  {"1e3", 1000},
                                  {"", 0},
                                  {"-3", -3},
                                  {"+4.5", 4.5},
                                  {".5", 0.5},
                                  {"-.25x", -0.25},
                                  {"5.", 5},
                                  {".", 0},
                                  {"1e", 1},
                                  {"1e+", 1},
                                  {"2E-2", 0.02},
                                  {"\t\n\r 7", 7},
                                  {"- 5", 0},
                                  {"1,5", 1},
                                  {"1.5.5", 1.5},
                                  {"007", 7},
                                  {"1e400", kInf},
                                  {"-1e400", -kInf},
                                  {"1e-400", 0},
                                  // Not numbers in this dialect, though today's strtod reads them.
                                  {"0x1A", 0},
                                  {"-0X10", 0},
                                  {"inf", 0},
                                  {"-infinity", 0},
                                  {"nan", 0},
                                  {"nano", 0},
                                  {"1.#INF", 1}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textToNumber(c.text), c.expected);
    // The BasicString overload must agree with the plain-text overload on every case.
    EXPECT_EQ(textToNumber(BasicString(c.text)), c.expected);
  }
  // A null text and a default BasicString both read as 0. The cast makes sure the plain-text
  // overload is the one called.
  EXPECT_EQ(textToNumber(static_cast<const char*>(nullptr)), 0.0);
  EXPECT_EQ(textToNumber(BasicString()), 0.0);
}

// The result is the sign of text value minus number: 1, -1 or 0. "abc" reads as 0 and so ties with
// 0. A NaN operand gives 0 because neither greater nor less holds.
TEST(NumberTextTest, CompareNumberTextIsThreeWayAndZeroWhenUnordered) {
  EXPECT_EQ(compareNumberText("10", 9), 1);
  EXPECT_EQ(compareNumberText(BasicString("-1"), 0), -1);
  EXPECT_EQ(compareNumberText("abc", 0), 0);
  EXPECT_EQ(compareNumberText("2.5", 2.5), 0);
  EXPECT_EQ(compareNumberText("5", kNaN), 0);
}

// The text/number relations for one kind of number, with the text on either side and as
// either a literal or a BasicString.
template <typename N>
void checkMixedRelations(const char* text, N number, int order) {
  SCOPED_TRACE(std::string(text) + " vs " + std::to_string(number));
  BasicString s(text);
  // The generic lambda runs all six relations for each operand-type pairing. Each relation yields
  // 1.0 when it holds and 0.0 otherwise.
  auto check = [&](auto a, auto b, int o) {
    EXPECT_EQ(compareEqual(a, b), o == 0 ? 1.0 : 0.0);
    EXPECT_EQ(compareNotEqual(a, b), o != 0 ? 1.0 : 0.0);
    EXPECT_EQ(compareLess(a, b), o < 0 ? 1.0 : 0.0);
    EXPECT_EQ(compareGreater(a, b), o > 0 ? 1.0 : 0.0);
    EXPECT_EQ(compareLessEqual(a, b), o <= 0 ? 1.0 : 0.0);
    EXPECT_EQ(compareGreaterEqual(a, b), o >= 0 ? 1.0 : 0.0);
  };
  check(text, number, order);
  check(s, number, order);
  // Swapping the operands flips the order. "10" above 9 means 9 is below "10", so the order
  // becomes -1.
  check(number, text, -order);
  check(number, s, -order);
}

TEST(NumberTextTest, TextAgainstNumberComparesNumerically) {
  checkMixedRelations("10", 9.0, 1);
  checkMixedRelations("10", int32_t{9}, 1);
  checkMixedRelations("10", 9.0f, 1);
  checkMixedRelations("abc", 0.0, 0);
  checkMixedRelations("abc", int32_t{0}, 0);
  checkMixedRelations(" -2.5e0", -2.5f, 0);
  checkMixedRelations("0.1", 0.1f, -1);  // the float is not 0.1
  // 3 must compare above the int32 minimum whichever side holds the text.
  checkMixedRelations("3", int32_t{-2147483647 - 1}, 1);
  // The same operands as texts compare by bytes instead.
  EXPECT_EQ(compareGreater("10", "9"), 0.0);
  EXPECT_EQ(compareGreater("10", 9.0), 1.0);
  // The literal 0 is an int, so this goes to the number comparison rather than being taken as a
  // null text. "abc" reads as 0 and is equal.
  EXPECT_EQ(compareEqual("abc", 0), 1.0);
}

// With a NaN on either side, every relation except not-equal yields 0.0. This includes a float NaN
// widened to double.
TEST(NumberTextTest, NaNIsUnequalAndUnordered) {
  BasicString one("1");
  EXPECT_EQ(compareEqual(one, kNaN), 0.0);
  EXPECT_EQ(compareNotEqual(one, kNaN), 1.0);
  EXPECT_EQ(compareNotEqual(kNaN, "abc"), 1.0);
  EXPECT_EQ(compareLess(one, kNaN), 0.0);
  EXPECT_EQ(compareGreater(kNaN, one), 0.0);
  EXPECT_EQ(compareLessEqual("1", std::numeric_limits<float>::quiet_NaN()), 0.0);
  EXPECT_EQ(compareGreaterEqual(kNaN, "1"), 0.0);
}

// Width and decimals truncate toward zero. A negative width pads on the right, and a width
// narrower than the text is ignored. Negative decimals act as 0, and NaN width and decimals act as
// 0, so 1.5 rounds to "2".
TEST(NumberTextTest, FormatsFixedPointInAWidth) {
  struct Case {
    double width;
    double decimals;
    double value;
    const char* expected;
  };
  // Traced cases: 8.9 and 2.9 become 8 and 2, and -8 left-aligns in eight columns. Decimals of -2
  // give "7" right-aligned in three columns. 1e20 keeps all 21 integer digits plus two decimals.
  for (Case c : std::vector<Case>{{8, 2, 3.14159, "    3.14"},
                                  {0, 3, 2, "2.000"},
                                  {2, 1, 123.45, "123.5"},
                                  {-8, 2, 3.14159, "3.14    "},
                                  {8.9, 2.9, -3.14159, "   -3.14"},
                                  {5, 0, 42.4, "   42"},
                                  {3, -2, 7.25, "  7"},
                                  {kNaN, kNaN, 1.5, "2"},
                                  {6, 1, kInf, "   inf"},
                                  {0, 2, 1e20, "100000000000000000000.00"}}) {
    SCOPED_TRACE(c.expected);
    BasicString text = formatNumber(c.width, c.decimals, c.value);
    EXPECT_STREQ(text.cString(), c.expected);
    // Padding spaces count in the length as well.
    EXPECT_EQ(text.length, std::string(c.expected).size());
  }
}

TEST(NumberTextTest, FormatterSurvivesHugeWidthsAndDecimals) {
  // Results past a fixed 512-byte buffer come out whole.
  BasicString wide = formatNumber(1000, 2, 1.5);
  EXPECT_EQ(wide.length, 1000u);
  // The padded result has 996 leading spaces, 1000 minus the four characters of "1.50", so the
  // number starts at offset 996.
  EXPECT_EQ(std::string(wide.text + 996), "1.50");
  BasicString precise = formatNumber(0, 1000, 1e308);
  // 1e308 has 309 integer digits, plus one dot, plus 1000 decimals, making 1310 characters.
  EXPECT_EQ(precise.length, 309u + 1 + 1000);

  // Out-of-range arguments stay bounded instead of asking for gigabytes.
  struct Case {
    double width;
    double decimals;
  };
  // The cases include extreme widths of either sign, the int32 minimum as a width, and huge or
  // int32-maximum decimals. Each must still give a terminated text that reads back as exactly
  // -1.25.
  for (Case c : std::vector<Case>{
           {1e12, 2}, {-1e12, 2}, {-2147483648.0, 2}, {0, 1e12}, {2147483647.0, 2147483647.0}}) {
    SCOPED_TRACE(std::to_string(c.width) + "," + std::to_string(c.decimals));
    BasicString text = formatNumber(c.width, c.decimals, -1.25);
    EXPECT_GT(text.length, 0u);
    EXPECT_LT(text.length, 10000u);
    EXPECT_EQ(text.text[text.length], 0);
    // Reading back exactly -1.25 shows that the capped width or decimals never cut into the number
    // itself.
    EXPECT_EQ(textToNumber(text), -1.25);
  }
}

}  // namespace
}  // namespace kestrum
