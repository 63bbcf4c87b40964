// The dialect's text functions and the text/text comparisons.
// Needs: BasicString, number text. Searches are byte-exact and stop at a text's terminator,
// like the C library's strstr and strcmp they use.
#include "core/string_functions.h"

#include <cmath>
#include <cstring>

#include "core/ascii_case.h"
#include "core/number_conversion.h"
#include "core/number_text.h"

namespace kestrum {

namespace {

// Maps a comparison's outcome to the dialect's truth values: 1.0 when it holds, 0.0 otherwise.
double truth(bool holds) { return holds ? 1.0 : 0.0; }

// A null pointer counts as the empty text, so comparisons and searches on a null text behave as on
// "" rather than passing null to the C library.
const char* textOf(const char* text) { return text == nullptr ? "" : text; }

int order(const char* a, const char* b) { return std::strcmp(textOf(a), textOf(b)); }
int order(const char* a, const BasicString& b) { return std::strcmp(textOf(a), b.cString()); }
int order(const BasicString& a, const char* b) { return std::strcmp(a.cString(), textOf(b)); }
int order(const BasicString& a, const BasicString& b) {
  return std::strcmp(a.cString(), b.cString());
}

// std::strstr returns haystack itself for an empty needle, which is why an empty needle is found
// at offset 0.
double offsetOf(const char* haystack, const char* needle) {
  const char* found = std::strstr(haystack, needle);
  return found == nullptr ? -1.0 : static_cast<double>(found - haystack);
}

// A position inside the text, or -1.
int64_t positionInside(const BasicString& s, double position) {
  // The position must lie below length, so the terminator at text[length] is excluded: for length
  // 5, positions 0 to 4 are accepted and 5 or -1 give -1.
  int32_t p = saturateToInt32(position);
  return (p >= 0 && static_cast<uint32_t>(p) < s.length) ? p : -1;
}

// length is set to count even if the copied bytes hold a 0 byte, so callers that may copy one
// recount afterwards, as substring does.
BasicString copyBytes(const char* bytes, uint32_t count) {
  BasicString result;
  char* buffer = result.writableBuffer(count);
  std::memcpy(buffer, bytes, count);
  buffer[count] = 0;
  result.length = count;
  return result;
}

}  // namespace

double compareEqual(const char* a, const char* b) { return truth(order(a, b) == 0); }
double compareEqual(const char* a, const BasicString& b) { return truth(order(a, b) == 0); }
double compareEqual(const BasicString& a, const char* b) { return truth(order(a, b) == 0); }
double compareEqual(const BasicString& a, const BasicString& b) {
  // strcmp stops at the first 0 byte, so without the length check two texts that agree up to an
  // inner 0 byte but have different length fields would compare equal.
  return truth(a.length == b.length && order(a, b) == 0);
}

// Each not-equal is the complement of the matching equal, so the two-BasicString form inherits the
// length check.
double compareNotEqual(const char* a, const char* b) { return 1.0 - compareEqual(a, b); }
double compareNotEqual(const char* a, const BasicString& b) { return 1.0 - compareEqual(a, b); }
double compareNotEqual(const BasicString& a, const char* b) { return 1.0 - compareEqual(a, b); }
double compareNotEqual(const BasicString& a, const BasicString& b) {
  return 1.0 - compareEqual(a, b);
}

double compareLess(const char* a, const char* b) { return truth(order(a, b) < 0); }
double compareLess(const char* a, const BasicString& b) { return truth(order(a, b) < 0); }
double compareLess(const BasicString& a, const char* b) { return truth(order(a, b) < 0); }
double compareLess(const BasicString& a, const BasicString& b) { return truth(order(a, b) < 0); }

double compareGreater(const char* a, const char* b) { return truth(order(a, b) > 0); }
double compareGreater(const char* a, const BasicString& b) { return truth(order(a, b) > 0); }
double compareGreater(const BasicString& a, const char* b) { return truth(order(a, b) > 0); }
double compareGreater(const BasicString& a, const BasicString& b) { return truth(order(a, b) > 0); }

double compareLessEqual(const char* a, const char* b) { return truth(order(a, b) <= 0); }
double compareLessEqual(const char* a, const BasicString& b) { return truth(order(a, b) <= 0); }
double compareLessEqual(const BasicString& a, const char* b) { return truth(order(a, b) <= 0); }
double compareLessEqual(const BasicString& a, const BasicString& b) {
  return truth(order(a, b) <= 0);
}

double compareGreaterEqual(const char* a, const char* b) { return truth(order(a, b) >= 0); }
double compareGreaterEqual(const char* a, const BasicString& b) { return truth(order(a, b) >= 0); }
double compareGreaterEqual(const BasicString& a, const char* b) { return truth(order(a, b) >= 0); }
double compareGreaterEqual(const BasicString& a, const BasicString& b) {
  return truth(order(a, b) >= 0);
}

int compareText(const BasicString& a, const char* b) { return order(a, b); }

double stringLength(const BasicString& s) { return s.length; }

double numberTextLength(double value) { return realNumberChars(value).length; }

double findText(const char* haystack, const char* needle) {
  return offsetOf(textOf(haystack), textOf(needle));
}
double findText(const char* haystack, const BasicString& needle) {
  return offsetOf(textOf(haystack), needle.cString());
}
double findText(const BasicString& haystack, const char* needle) {
  return offsetOf(haystack.cString(), textOf(needle));
}
double findText(const BasicString& haystack, const BasicString& needle) {
  return offsetOf(haystack.cString(), needle.cString());
}

BasicString substring(const BasicString& s, double start, double count) {
  // 64 bits so that start + count cannot overflow for any pair of 32-bit arguments.
  int64_t from = saturateToInt32(start);
  int64_t taken = saturateToInt32(count);
  int64_t length = s.length;
  // For length 10, start 7 and count 5, from + taken is 12, so taken becomes 3 and bytes 7 to 9
  // are copied; start 12 makes taken -2 and the next line returns the empty text.
  if (from + taken > length) taken = length - from;
  if (taken <= 0 || from > length || from < 0) return BasicString();
  BasicString result = copyBytes(s.text + from, static_cast<uint32_t>(taken));
  result.recountLength();
  return result;
}

// Builds the result beside the source instead of rebuilding the text at every occurrence: the
// text after the scan point is always the untouched rest of the source, so the result is the
// same and the cost stays linear.
BasicString replaceAll(const BasicString& s, const BasicString& search,
                       const BasicString& replacement) {
  const char* needle = search.cString();
  size_t needleLength = std::strlen(needle);
  // Besides keeping the text as it is, this guard stops an endless loop, since strstr would match
  // an empty needle at every scan point without advancing.
  if (needleLength == 0) return s;
  const char* inserted = replacement.cString();
  auto insertedLength = static_cast<uint32_t>(std::strlen(inserted));
  BasicString result;
  // Reserving the source's length sizes the buffer for the usual case where the result is about as
  // long as s.
  result.reserve(s.length);
  const char* scan = s.cString();
  const char* found;
  while ((found = std::strstr(scan, needle)) != nullptr) {
    result.appendBytes(scan, static_cast<uint32_t>(found - scan));
    result.appendBytes(inserted, insertedLength);
    // Scanning resumes after the match, so replaced text is never searched again and matches do
    // not overlap: replacing "aa" in "aaa" gives one replacement followed by the untouched "a".
    scan = found + needleLength;
  }
  result.append(scan);
  return result;
}

BasicString toLowerCase(const BasicString& s) {
  BasicString result(s);
  lowerAsciiInPlace(result.text, result.length);
  return result;
}

BasicString toUpperCase(const BasicString& s) {
  BasicString result(s);
  upperAsciiInPlace(result.text, result.length);
  return result;
}

double charCode(const BasicString& s) {
  // The byte is read as signed, so a byte of 0xE9 gives -23, not 233.
  return s.length == 0 ? 0.0 : static_cast<signed char>(s.text[0]);
}

BasicString charFromCode(double code) {
  // The code is cut to 16 bits and then to its low 8: 300 gives 44, a comma, and 256 gives 0,
  // which yields the empty text.
  auto byte = static_cast<char>(static_cast<int16_t>(saturateToInt32(code)) & 0xFF);
  BasicString result;
  if (byte == 0) return result;
  char bytes[2] = {byte, 0};
  result.assign(bytes);
  return result;
}

double charAt(const BasicString& s, double position) {
  int64_t p = positionInside(s, position);
  return p < 0 ? 0.0 : static_cast<signed char>(s.text[p]);
}

void setCharAt(BasicString& s, double position, double code) {
  int64_t p = positionInside(s, position);
  // Only the low 8 bits are stored: a code of 321 writes 65, the letter A.
  if (p >= 0) s.text[p] = static_cast<char>(saturateToInt32(code) & 0xFF);
}

void truncateAt(BasicString& s, double position) {
  int64_t p = positionInside(s, position);
  if (p < 0) return;
  // Writing a terminator at p and recounting ends the text there: "hello" truncated at 2 becomes
  // "he".
  s.text[p] = 0;
  s.recountLength();
}

double slashPath(BasicString& s) {
  for (uint32_t i = 0; i < s.length; ++i) {
    if (s.text[i] == '\\') s.text[i] = '/';
  }
  return s.length;
}

BasicString hexText(const void* bytes, double count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  int32_t n = saturateToInt32(count);
  BasicString result;
  // A null pointer or a count of zero or less gives the empty text without touching the buffer.
  if (bytes == nullptr || n <= 0) return result;
  const auto* source = static_cast<const unsigned char*>(bytes);
  char* out = result.writableBuffer(2 * static_cast<uint32_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // The high nibble indexes the digit table first: byte 0xA7 becomes "A" then "7".
    out[2 * i] = kDigits[source[i] >> 4];
    out[2 * i + 1] = kDigits[source[i] & 0x0F];
  }
  // The 2n hex characters fill out[0 .. 2n - 1], so the terminator goes just after them at
  // out[2n].
  out[2 * static_cast<uint32_t>(n)] = 0;
  result.recountLength();
  return result;
}

}  // namespace kestrum
