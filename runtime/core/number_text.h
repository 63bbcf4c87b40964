// Number text: the one text form of a number, the one reading of a text as a number, the
// comparisons between a text and a number, and the fixed-point formatter.
// Needs: BasicString. Numbers print with 10 significant digits and integral values print
// without a decimal point; exponent forms keep their point ("1.e+15"), see number_text.cpp.
#pragma once

#include <concepts>
#include <cstdint>

#include "core/basic_string.h"

namespace kestrum {

// A number's text form in a small fixed buffer, for callers that add it to a text without
// building a temporary string. The longest form is "-1.234567891e-308" plus terminator.
struct NumberChars {
  char bytes[32];
  uint32_t length;
};

NumberChars realNumberChars(double value);
NumberChars integerNumberChars(int32_t value);

// 10 significant digits, integral values without a point (3, -2.5, 0.3333333333, 1.e+15).
BasicString numberToText(double value);
// A float is widened first, so 0.1f prints 0.1000000015.
BasicString numberToText(float value);
// Decimal digits, a minus sign when negative (INT_MIN included).
BasicString integerToText(int32_t value);

// The leading decimal number of a text, 0 when there is none; see number_text.cpp for what
// counts as a number.
double textToNumber(const char* text);
double textToNumber(const BasicString& text);

// -1, 0 or 1 as the text's value is below, equal to or above value; 0 when either is a NaN.
int compareNumberText(const char* text, double value);
int compareNumberText(const BasicString& text, double value);

// Fixed notation, rounded to decimals, right-aligned in width (left-aligned when width is
// negative), like printf's "%*.*f". Width and decimals are truncated toward zero.
BasicString formatNumber(double width, double decimals, double value);

// The number types the compiled game compares texts with.
template <typename N>
concept TextComparedNumber =
    std::same_as<N, double> || std::same_as<N, float> || std::same_as<N, int32_t>;

// The dialect's =, <>, <, >, <=, >= between a text and a number: the text is read by
// textToNumber and the two reals are compared. 1.0 when the relation holds, else 0.0; "<>"
// holds for a NaN on either side, the others do not. Text/text forms are in string_functions.h.
template <TextComparedNumber N>
double compareEqual(const BasicString& a, N b) {
  return textToNumber(a) == double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareEqual(const char* a, N b) {
  return textToNumber(a) == double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareEqual(N a, const BasicString& b) {
  return double(a) == textToNumber(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareEqual(N a, const char* b) {
  return double(a) == textToNumber(b) ? 1.0 : 0.0;
}

template <TextComparedNumber N>
double compareNotEqual(const BasicString& a, N b) {
  return textToNumber(a) != double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareNotEqual(const char* a, N b) {
  return textToNumber(a) != double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareNotEqual(N a, const BasicString& b) {
  return double(a) != textToNumber(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareNotEqual(N a, const char* b) {
  return double(a) != textToNumber(b) ? 1.0 : 0.0;
}

template <TextComparedNumber N>
double compareLess(const BasicString& a, N b) {
  return textToNumber(a) < double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareLess(const char* a, N b) {
  return textToNumber(a) < double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareLess(N a, const BasicString& b) {
  return double(a) < textToNumber(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareLess(N a, const char* b) {
  return double(a) < textToNumber(b) ? 1.0 : 0.0;
}

template <TextComparedNumber N>
double compareGreater(const BasicString& a, N b) {
  return textToNumber(a) > double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareGreater(const char* a, N b) {
  return textToNumber(a) > double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareGreater(N a, const BasicString& b) {
  return double(a) > textToNumber(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareGreater(N a, const char* b) {
  return double(a) > textToNumber(b) ? 1.0 : 0.0;
}

template <TextComparedNumber N>
double compareLessEqual(const BasicString& a, N b) {
  return textToNumber(a) <= double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareLessEqual(const char* a, N b) {
  return textToNumber(a) <= double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareLessEqual(N a, const BasicString& b) {
  return double(a) <= textToNumber(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareLessEqual(N a, const char* b) {
  return double(a) <= textToNumber(b) ? 1.0 : 0.0;
}

template <TextComparedNumber N>
double compareGreaterEqual(const BasicString& a, N b) {
  return textToNumber(a) >= double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareGreaterEqual(const char* a, N b) {
  return textToNumber(a) >= double(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareGreaterEqual(N a, const BasicString& b) {
  return double(a) >= textToNumber(b) ? 1.0 : 0.0;
}
template <TextComparedNumber N>
double compareGreaterEqual(N a, const char* b) {
  return double(a) >= textToNumber(b) ? 1.0 : 0.0;
}

}  // namespace kestrum
