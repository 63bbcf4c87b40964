// BasicString storage: the shared empty buffer, growth, assignment and appending.
// Number operands are turned into text by the number-text rule (number_text.h).
#include "core/basic_string.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kestrum {

namespace {

// One static empty text for every fresh string; never written, never freed. It is a mutable
// array only because text is a char*: nothing writes through a string whose capacity is 0.
char sharedEmptyBuffer[1] = {0};

// cString hands this out for an empty string, so callers never see the shared buffer itself.
const char staticEmptyText[1] = {0};

char* allocateText(uint32_t size) {
  char* block = static_cast<char*>(std::malloc(size));
  if (block == nullptr) throw std::bad_alloc();
  return block;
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
  uint32_t newCapacity = (n / 512) * 512 + 512;
  char* block = allocateText(newCapacity);
  if (capacity != 0) {
    std::memcpy(block, text, capacity);
    std::free(text);
  } else {
    block[0] = 0;
  }
  text = block;
  capacity = newCapacity;
}

void BasicString::assign(const char* source) {
  if (source == nullptr) source = staticEmptyText;
  uint32_t n = static_cast<uint32_t>(std::strlen(source));
  // The source may lie inside this string's own buffer, which reserve could free.
  if (source >= text && source < text + capacity) {
    std::memmove(text, source, n + 1);
    length = n;
    return;
  }
  length = n;
  reserve(n);
  std::memcpy(text, source, n);
  text[n] = 0;
}

void BasicString::assign(const BasicString& other) {
  if (this == &other) return;
  length = other.length;
  reserve(length);
  std::memcpy(text, other.text, length);
  text[length] = 0;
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

BasicString& BasicString::append(const char* source) {
  if (source == nullptr) return *this;
  uint32_t n = static_cast<uint32_t>(std::strlen(source));
  if (n == 0) return *this;
  // Appending a piece of this string's own buffer: copy it out before the buffer can move.
  if (source >= text && source < text + capacity) return append(BasicString(source));
  uint32_t old = length;
  length = old + n;
  reserve(length);
  std::memcpy(text + old, source, n);
  text[length] = 0;
  return *this;
}

BasicString& BasicString::append(const BasicString& other) {
  uint32_t n = other.length;
  if (n == 0) return *this;
  uint32_t old = length;
  length = old + n;
  reserve(length);  // may move text; when other is *this, other.text moved with it
  std::memmove(text + old, other.text, n);
  text[length] = 0;
  return *this;
}

}  // namespace kestrum
