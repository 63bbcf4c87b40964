// ASCII case folding, for the names and keys a game compares without regard to case (file
// names, archive entries, library names, key-value keys). Only 'A' to 'Z' and 'a' to 'z'
// change: bytes of 128 and above belong to whatever code page the game was written in, and
// folding them would merge names the player's system keeps apart.
#pragma once

#include <cstddef>

namespace kestrum {

constexpr char toLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char toUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool sameLetterIgnoringCase(char a, char b) { return toLowerAscii(a) == toLowerAscii(b); }

// True when the count bytes at a and b are equal up to ASCII case.
constexpr bool sameIgnoringCase(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!sameLetterIgnoringCase(a[i], b[i])) return false;
  }
  return true;
}

inline void lowerAsciiInPlace(char* text, size_t count) {
  for (size_t i = 0; i < count; ++i) text[i] = toLowerAscii(text[i]);
}

inline void upperAsciiInPlace(char* text, size_t count) {
  for (size_t i = 0; i < count; ++i) text[i] = toUpperAscii(text[i]);
}

}  // namespace kestrum
