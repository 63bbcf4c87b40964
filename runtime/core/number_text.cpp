// Number text: writing a real or an integer as text, reading a text as a number, and the
// fixed-point formatter. Needs: BasicString, the C library's printf and strtod.
//
// The text form of a real is 10 significant digits the way %g chooses its notation: plain
// decimals when the decimal exponent X of the rounded value lies in -4 <= X < 10, exponent
// notation otherwise (so 1234567890 stays decimal, 1e10 and 0.00001 do not). The form always
// carries a decimal point and no trailing zeros; then a text that is exactly ".0" becomes "0"
// and a final "." is dropped. Integral values therefore print bare (3, -17), and exponent
// forms keep their point: 1e15 prints "1.e+15", 1.5e-7 prints "1.5e-07". The exponent has a
// sign and at least two digits, the C layout that every reader of these texts accepts.
// Two choices beyond that: negative zero prints "0" (the dialect has no signed zero, and "-0"
// on screen reads as a fault), and every NaN prints "nan".
#include "core/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/number_conversion.h"

namespace kestrum {

namespace {

// Reals whose integral value is below this print as plain digits: 10 digits at most.
constexpr double kPlainIntegerLimit = 1e10;

// Widths and decimals beyond these add only padding or zeros; the caps keep a hostile
// argument from asking for gigabytes. Any result up to 1023 characters is still exact.
constexpr int32_t kFormatWidthLimit = 4096;
constexpr int32_t kFormatDecimalsLimit = 4096;

uint32_t writeUnsignedDigits(uint64_t value, char* out) {
  char reversed[24];
  uint32_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (uint32_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

uint32_t writeSignedDigits(int64_t value, char* out) {
  if (value >= 0) return writeUnsignedDigits(static_cast<uint64_t>(value), out);
  out[0] = '-';
  // Negating through unsigned keeps the most negative value defined.
  return 1 + writeUnsignedDigits(0 - static_cast<uint64_t>(value), out + 1);
}

// %g drops the decimal point of an exponent form without fraction digits ("1e+15"); the
// number text keeps one there, as in "1.e+15". Plain forms need nothing: their point would be
// dropped again by the final fix-up.
uint32_t insertPointBeforeExponent(char* bytes, uint32_t length) {
  char* exponent = static_cast<char*>(std::memchr(bytes, 'e', length));
  if (exponent == nullptr) return length;
  if (std::memchr(bytes, '.', static_cast<size_t>(exponent - bytes)) != nullptr) return length;
  std::memmove(exponent + 1, exponent, static_cast<size_t>(bytes + length - exponent) + 1);
  *exponent = '.';
  return length + 1;
}

int32_t clampMagnitude(int32_t value, int32_t limit) {
  if (value > limit) return limit;
  if (value < -limit) return -limit;
  return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

NumberChars realNumberChars(double value) {
  NumberChars result;
  if (std::isnan(value)) {
    std::memcpy(result.bytes, "nan", 4);
    result.length = 3;
    return result;
  }
  if (value == 0) {
    result.bytes[0] = '0';
    result.bytes[1] = 0;
    result.length = 1;
    return result;
  }
  // The common case, whole numbers, skips printf: it is several times faster and gives the
  // same digits.
  if (std::fabs(value) < kPlainIntegerLimit && value == std::trunc(value)) {
    result.length = writeSignedDigits(static_cast<int64_t>(value), result.bytes);
    result.bytes[result.length] = 0;
    return result;
  }
  int written = std::snprintf(result.bytes, sizeof result.bytes - 1, "%.10g", value);
  result.length = static_cast<uint32_t>(written);
  result.length = insertPointBeforeExponent(result.bytes, result.length);
  return result;
}

NumberChars integerNumberChars(int32_t value) {
  NumberChars result;
  result.length = writeSignedDigits(value, result.bytes);
  result.bytes[result.length] = 0;
  return result;
}

BasicString numberToText(double value) {
  NumberChars chars = realNumberChars(value);
  BasicString result;
  result.reserve(64);
  std::memcpy(result.text, chars.bytes, chars.length + 1);
  result.recountLength();
  return result;
}

BasicString numberToText(float value) { return numberToText(static_cast<double>(value)); }

BasicString integerToText(int32_t value) {
  NumberChars chars = integerNumberChars(value);
  BasicString result;
  result.reserve(64);
  std::memcpy(result.text, chars.bytes, chars.length + 1);
  result.recountLength();
  return result;
}

// Reads what the classic C library's atof read: blanks, an optional sign, digits with an
// optional point and fraction, an optional exponent; anything else ends the number, and a
// text without digits there is 0. Today's strtod also reads hexadecimal ("0x1A"), "inf" and
// "nan"; those are not numbers here, so "0x1A" reads as 0 and "info" or "nano" read as 0 like
// every other word. Only the scan decides; strtod then converts exactly the decimal part.
double textToNumber(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (isBlank(*p)) ++p;
  const char* number = p;
  if (*p == '+' || *p == '-') ++p;
  const char* mantissa = p;
  while (isDigit(*p)) ++p;
  bool hasDigits = p != mantissa;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) {
      ++p;
      hasDigits = true;
    }
  }
  if (!hasDigits) return 0;
  // "0x..." would be read as hexadecimal; its decimal reading is the lone 0 (kept signed).
  if (mantissa[0] == '0' && (mantissa[1] == 'x' || mantissa[1] == 'X')) {
    return *number == '-' ? -0.0 : 0.0;
  }
  return std::strtod(number, nullptr);
}

double textToNumber(const BasicString& text) { return textToNumber(text.cString()); }

int compareNumberText(const char* text, double value) {
  double read = textToNumber(text);
  if (read < value) return -1;
  if (read > value) return 1;
  return 0;
}

int compareNumberText(const BasicString& text, double value) {
  return compareNumberText(text.cString(), value);
}

// printf takes width and decimals as arguments here instead of a format text built in a
// shared scratch buffer, and the result is sized by a measuring pass, so no width can run past
// a buffer and the formatter holds no state between calls.
BasicString formatNumber(double width, double decimals, double value) {
  int32_t fieldWidth = clampMagnitude(saturateToInt32(width), kFormatWidthLimit);
  int32_t places = saturateToInt32(decimals);
  // A negative count of decimals has no printf meaning as a format text; it prints none.
  if (places < 0) places = 0;
  if (places > kFormatDecimalsLimit) places = kFormatDecimalsLimit;
  int needed = std::snprintf(nullptr, 0, "%*.*f", fieldWidth, places, value);
  BasicString result;
  if (needed < 0) return result;
  uint32_t size = static_cast<uint32_t>(needed);
  char* buffer = result.writableBuffer(size < 512 ? 512 : size);
  std::snprintf(buffer, size + 1, "%*.*f", fieldWidth, places, value);
  result.recountLength();
  return result;
}

}  // namespace kestrum
