// BasicString: the game program's text value. Zero-terminated 8-bit bytes with a length and a
// capacity that grows in 512-byte steps; a fresh string points at one shared, never-written
// empty buffer and allocates nothing. Values are copied, never shared.
// Also owns appending and concatenation with every operand the game program combines with a
// text; numbers are turned into text by the number-text rule (number_text.h).
#pragma once

#include <cstdint>

namespace kestrum {

class BasicString {
 public:
  char* text;         // never null while alive; the byte at [length] is always 0
  uint32_t capacity;  // bytes usable in text; 0 while text is the shared empty buffer
  uint32_t length;    // characters before the terminator

  BasicString() noexcept;
  BasicString(const char* source);
  BasicString(const BasicString& other);
  BasicString(BasicString&& other) noexcept;
  explicit BasicString(int32_t value);
  explicit BasicString(float value);
  explicit BasicString(double value);
  ~BasicString();

  BasicString& operator=(const BasicString& other);
  BasicString& operator=(BasicString&& other) noexcept;
  BasicString& operator=(const char* source);

  void assign(const char* source);
  void assign(const BasicString& other);
  void assign(int32_t value);
  void assign(float value);
  void assign(double value);

  // Room for n characters plus the terminator: the next multiple of 512 strictly above n.
  void reserve(uint32_t n);
  // text when non-empty, else a separate static empty text.
  const char* cString() const;
  // Reserves n and hands the buffer to an outside writer, who then calls recountLength.
  char* writableBuffer(uint32_t n);
  void recountLength();
  // Drops trailing bytes that read as signed 8-bit values of 31 or less (controls and 0x80-0xFF).
  void trimTrailingControl();

  BasicString& append(const char* source);
  BasicString& append(const BasicString& other);
  BasicString& append(int32_t value);
  BasicString& append(float value);
  BasicString& append(double value);
  // count bytes from bytes (which may lie in this string's own buffer), then a terminator.
  void appendBytes(const char* bytes, uint32_t count);

  BasicString& operator+=(const char* source) { return append(source); }
  BasicString& operator+=(const BasicString& other) { return append(other); }
  BasicString& operator+=(int32_t value) { return append(value); }
  BasicString& operator+=(float value) { return append(value); }
  BasicString& operator+=(double value) { return append(value); }

  bool usesSharedEmptyBuffer() const;

 private:
  void assignBytes(const char* bytes, uint32_t count);
};

// The dialect's "+" when either side is a text: a new string, the left text then the right.
// Every pairing exists except number with number.
BasicString concat(const char* left, const char* right);
BasicString concat(const char* left, const BasicString& right);
BasicString concat(const char* left, int32_t right);
BasicString concat(const char* left, float right);
BasicString concat(const char* left, double right);
BasicString concat(const BasicString& left, const char* right);
BasicString concat(const BasicString& left, const BasicString& right);
BasicString concat(const BasicString& left, int32_t right);
BasicString concat(const BasicString& left, float right);
BasicString concat(const BasicString& left, double right);
BasicString concat(int32_t left, const char* right);
BasicString concat(int32_t left, const BasicString& right);
BasicString concat(float left, const char* right);
BasicString concat(float left, const BasicString& right);
BasicString concat(double left, const char* right);
BasicString concat(double left, const BasicString& right);

// The same as operators wherever one side is a BasicString.
inline BasicString operator+(const BasicString& left, const BasicString& right) {
  return concat(left, right);
}
inline BasicString operator+(const BasicString& left, const char* right) {
  return concat(left, right);
}
inline BasicString operator+(const char* left, const BasicString& right) {
  return concat(left, right);
}
inline BasicString operator+(const BasicString& left, int32_t right) { return concat(left, right); }
inline BasicString operator+(const BasicString& left, float right) { return concat(left, right); }
inline BasicString operator+(const BasicString& left, double right) { return concat(left, right); }
inline BasicString operator+(int32_t left, const BasicString& right) { return concat(left, right); }
inline BasicString operator+(float left, const BasicString& right) { return concat(left, right); }
inline BasicString operator+(double left, const BasicString& right) { return concat(left, right); }

}  // namespace kestrum
