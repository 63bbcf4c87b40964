// Where a text line ends in bytes read from a file: the rules shared by a channel's readLine,
// the line-numbered file and the key-value file. The first line feed ends a line (a carriage
// return just before it is dropped too) and reading goes on just after that line feed; a zero
// byte ends the text early, as the text is zero-terminated.
// A channel's readLine reads a line as up to 1024 bytes: without a line feed among them the
// whole block is the line, so a longer line arrives in 1024-byte pieces, one per call, and a
// game that reads on gets every byte. The line file and the key-value file read a line whole,
// however long: cut into pieces, a long value would come back from a save as two entries and a
// long line would shift the number of every line after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrum {

inline constexpr uint32_t kLineBlockSize = 1024;

struct LineCut {
  size_t consumed;  // bytes that belong to this line, line feed included
  size_t length;    // bytes of text, before any line feed, carriage return or zero byte
};

// The line at the start of count bytes: it runs to the first line feed or the end of the
// bytes. readLine hands it a block of at most kLineBlockSize, the line and key-value files the
// rest of the file.
inline LineCut cutLine(const char* bytes, size_t count) {
  const void* feed = std::memchr(bytes, '\n', count);
  size_t end =
      feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - bytes) : count;
  size_t consumed = feed != nullptr ? end + 1 : end;
  size_t length = (feed != nullptr && end > 0 && bytes[end - 1] == '\r') ? end - 1 : end;
  if (const void* zero = std::memchr(bytes, 0, length)) {
    length = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
  }
  return LineCut{consumed, length};
}

// Drops trailing control bytes (0 to 31). Bytes from 0x80 up are text (accented letters in
// the player's code page or UTF-8), so unlike a signed comparison they are kept.
inline size_t lengthWithoutTrailingControls(const char* text, size_t length) {
  while (length > 0 && static_cast<unsigned char>(text[length - 1]) < 32) --length;
  return length;
}

}  // namespace kestrum
