// BasicString: the game program's text value. Zero-terminated 8-bit bytes with a length and a
// capacity that grows in 512-byte steps; a fresh string points at one shared, never-written
// empty buffer and allocates nothing. Values are copied, never shared.
#pragma once

#include <cstdint>

namespace kestrum {

class BasicString {
 public:
  char* text;         // never null while alive; the byte at [length] is always 0
  uint32_t capacity;  // bytes owned by text; 0 while text is the shared empty buffer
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

  bool usesSharedEmptyBuffer() const;
};

}  // namespace kestrum
