// BasicString storage: the shared empty buffer, growth, assignment, appending and
// concatenation. Number operands are turned into text by the number-text rule (number_text.h).
//
// Growth: `capacity` always follows the 512-byte rule, but the heap block behind it grows
// geometrically once a string passes 64 KiB (the block size is a pure function of `capacity`,
// so nothing extra is stored). Raising `capacity` within the block costs nothing, and building
// a long text one character at a time copies each byte a bounded number of times instead of
// once per 512 characters.
#include "core/basic_string.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "core/number_text.h"

namespace kestrum {

namespace {

// One static empty text for every fresh string; never written, never freed. It is a mutable
// array only because text is a char*: nothing writes through a string whose capacity is 0.
char sharedEmptyBuffer[1] = {0};

// cString hands this out for an empty string, so callers never see the shared buffer itself.
const char staticEmptyText[1] = {0};

constexpr uint32_t kGrowthStep = 512;
constexpr uint32_t kExactBlockLimit = 64 * 1024;
// The largest length whose capacity (the next multiple of 512 above it) fits in 32 bits.
constexpr uint32_t kMaxLength = UINT32_MAX - kGrowthStep;

size_t blockSizeFor(uint32_t capacity) {
  if (capacity <= kExactBlockLimit) return capacity;
  return std::bit_ceil(static_cast<uint64_t>(capacity));
}

bool pointsInto(const char* pointer, const char* block, uint32_t size) {
  std::less<const char*> before;
  return !before(pointer, block) && before(pointer, block + size);
}

}  // namespace

BasicString::BasicString() noexcept : text(sharedEmptyBuffer), capacity(0), length(0) {}

BasicString::BasicString(const char* source) : BasicString() { assign(source); }

BasicString::BasicString(const BasicString& other) : BasicString() { assign(other); }

BasicString::BasicString(BasicString&& other) noexcept
    : text(other.text), capacity(other.capacity), length(other.length) {
  other.text = sharedEmptyBuffer;
  other.capacity = 0;
  other.length = 0;
}

BasicString::BasicString(int32_t value) : BasicString() { assign(value); }

BasicString::BasicString(float value) : BasicString() { assign(value); }

BasicString::BasicString(double value) : BasicString() { assign(value); }

BasicString::~BasicString() {
  if (capacity != 0) std::free(text);
  text = nullptr;
  capacity = 0;
  length = 0;
}

BasicString& BasicString::operator=(const BasicString& other) {
  if (this != &other) assign(other);
  return *this;
}

BasicString& BasicString::operator=(BasicString&& other) noexcept {
  if (this != &other) {
    std::swap(text, other.text);
    std::swap(capacity, other.capacity);
    std::swap(length, other.length);
  }
  return *this;
}

BasicString& BasicString::operator=(const char* source) {
  assign(source);
  return *this;
}

bool BasicString::usesSharedEmptyBuffer() const { return text == sharedEmptyBuffer; }

void BasicString::reserve(uint32_t n) {
  if (n < capacity) return;
  if (n > kMaxLength) throw std::bad_alloc();
  uint32_t newCapacity = (n / kGrowthStep) * kGrowthStep + kGrowthStep;
  size_t newBlock = blockSizeFor(newCapacity);
  if (capacity == 0) {
    char* block = static_cast<char*>(std::malloc(newBlock));
    if (block == nullptr) throw std::bad_alloc();
    block[0] = 0;
    text = block;
  } else if (newBlock != blockSizeFor(capacity)) {
    char* block = static_cast<char*>(std::realloc(text, newBlock));
    if (block == nullptr) throw std::bad_alloc();
    text = block;
  }
  capacity = newCapacity;
}

void BasicString::assignBytes(const char* bytes, uint32_t count) {
  // The bytes may lie inside this string's own buffer, which reserve could move.
  if (capacity != 0 && pointsInto(bytes, text, capacity)) {
    std::memmove(text, bytes, count);
    length = count;
    text[length] = 0;
    return;
  }
  length = count;
  reserve(count);
  std::memcpy(text, bytes, count);
  text[count] = 0;
}

void BasicString::assign(const char* source) {
  if (source == nullptr) source = staticEmptyText;
  assignBytes(source, static_cast<uint32_t>(std::strlen(source)));
}

void BasicString::assign(const BasicString& other) {
  if (this == &other) return;
  assignBytes(other.text, other.length);
}

void BasicString::assign(int32_t value) {
  NumberChars chars = integerNumberChars(value);
  assignBytes(chars.bytes, chars.length);
}

void BasicString::assign(float value) { assign(static_cast<double>(value)); }

void BasicString::assign(double value) {
  NumberChars chars = realNumberChars(value);
  assignBytes(chars.bytes, chars.length);
}

const char* BasicString::cString() const { return length > 0 ? text : staticEmptyText; }

char* BasicString::writableBuffer(uint32_t n) {
  reserve(n);
  return text;
}

void BasicString::recountLength() {
  if (capacity == 0) {
    length = 0;
    return;
  }
  const void* end = std::memchr(text, 0, capacity);
  if (end != nullptr) {
    length = static_cast<uint32_t>(static_cast<const char*>(end) - text);
    return;
  }
  // An outside writer filled the whole buffer without a terminator: keep the invariant by
  // giving up the last byte rather than reading or writing past the buffer.
  length = capacity - 1;
  text[length] = 0;
}

void BasicString::trimTrailingControl() {
  while (length > 0 && static_cast<signed char>(text[length - 1]) <= 31) {
    text[--length] = 0;
  }
}

void BasicString::appendBytes(const char* bytes, uint32_t count) {
  if (count == 0) return;
  if (count > kMaxLength - length) throw std::bad_alloc();
  uint32_t old = length;
  if (capacity != 0 && pointsInto(bytes, text, capacity)) {
    // A piece of this string's own buffer (appending a string to itself): remember where it
    // sits, since reserve may move the buffer.
    size_t offset = static_cast<size_t>(bytes - text);
    length = old + count;
    reserve(length);
    std::memmove(text + old, text + offset, count);
  } else {
    length = old + count;
    reserve(length);
    std::memcpy(text + old, bytes, count);
  }
  text[length] = 0;
}

BasicString& BasicString::append(const char* source) {
  if (source != nullptr) appendBytes(source, static_cast<uint32_t>(std::strlen(source)));
  return *this;
}

BasicString& BasicString::append(const BasicString& other) {
  appendBytes(other.text, other.length);
  return *this;
}

BasicString& BasicString::append(int32_t value) {
  NumberChars chars = integerNumberChars(value);
  appendBytes(chars.bytes, chars.length);
  return *this;
}

BasicString& BasicString::append(float value) { return append(static_cast<double>(value)); }

BasicString& BasicString::append(double value) {
  NumberChars chars = realNumberChars(value);
  appendBytes(chars.bytes, chars.length);
  return *this;
}

namespace {

// A view of one operand of a concatenation: its bytes and their count.
struct Piece {
  const char* bytes;
  uint32_t count;
};

Piece pieceOf(const char* text) {
  if (text == nullptr) return {staticEmptyText, 0};
  return {text, static_cast<uint32_t>(std::strlen(text))};
}

Piece pieceOf(const BasicString& text) { return {text.text, text.length}; }

Piece pieceOf(const NumberChars& chars) { return {chars.bytes, chars.length}; }

// Builds the result in one step: one buffer sized for both parts.
BasicString joinPieces(Piece left, Piece right) {
  if (right.count > kMaxLength - left.count) throw std::bad_alloc();
  uint32_t total = left.count + right.count;
  BasicString result;
  char* buffer = result.writableBuffer(total);
  std::memcpy(buffer, left.bytes, left.count);
  std::memcpy(buffer + left.count, right.bytes, right.count);
  buffer[total] = 0;
  result.length = total;
  return result;
}

}  // namespace

BasicString concat(const char* left, const char* right) {
  return joinPieces(pieceOf(left), pieceOf(right));
}
BasicString concat(const char* left, const BasicString& right) {
  return joinPieces(pieceOf(left), pieceOf(right));
}
BasicString concat(const char* left, int32_t right) {
  return joinPieces(pieceOf(left), pieceOf(integerNumberChars(right)));
}
BasicString concat(const char* left, float right) {
  return joinPieces(pieceOf(left), pieceOf(realNumberChars(right)));
}
BasicString concat(const char* left, double right) {
  return joinPieces(pieceOf(left), pieceOf(realNumberChars(right)));
}
BasicString concat(const BasicString& left, const char* right) {
  return joinPieces(pieceOf(left), pieceOf(right));
}
BasicString concat(const BasicString& left, const BasicString& right) {
  return joinPieces(pieceOf(left), pieceOf(right));
}
BasicString concat(const BasicString& left, int32_t right) {
  return joinPieces(pieceOf(left), pieceOf(integerNumberChars(right)));
}
BasicString concat(const BasicString& left, float right) {
  return joinPieces(pieceOf(left), pieceOf(realNumberChars(right)));
}
BasicString concat(const BasicString& left, double right) {
  return joinPieces(pieceOf(left), pieceOf(realNumberChars(right)));
}
BasicString concat(int32_t left, const char* right) {
  return joinPieces(pieceOf(integerNumberChars(left)), pieceOf(right));
}
BasicString concat(int32_t left, const BasicString& right) {
  return joinPieces(pieceOf(integerNumberChars(left)), pieceOf(right));
}
BasicString concat(float left, const char* right) {
  return joinPieces(pieceOf(realNumberChars(left)), pieceOf(right));
}
BasicString concat(float left, const BasicString& right) {
  return joinPieces(pieceOf(realNumberChars(left)), pieceOf(right));
}
BasicString concat(double left, const char* right) {
  return joinPieces(pieceOf(realNumberChars(left)), pieceOf(right));
}
BasicString concat(double left, const BasicString& right) {
  return joinPieces(pieceOf(realNumberChars(left)), pieceOf(right));
}

}  // namespace kestrum
