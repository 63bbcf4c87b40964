// Where a text line ends in a block of bytes read from a file: the one rule shared by a
// channel's readLine, the line-numbered file and the key-value file. A line is read as up to
// 1024 bytes; the first line feed among them ends it (a carriage return just before the line
// feed is dropped too) and reading goes on just after that line feed. Without a line feed the
// whole block is the line, so a longer line arrives in 1024-byte pieces. A zero byte ends the
// text early, as the text is zero-terminated.
#pragma once

#include <cstdint>
#include <cstring>

namespace kestrum {

inline constexpr uint32_t kLineBlockSize = 1024;

struct LineCut {
  uint32_t consumed;  // bytes of the block that belong to this line, line feed included
  uint32_t length;    // bytes of text, before any line feed, carriage return or zero byte
};

// count is the number of bytes read, at most kLineBlockSize.
inline LineCut cutLine(const char* bytes, uint32_t count) {
  LineCut cut{count, count};
  if (const void* feed = std::memchr(bytes, '\n', count)) {
    uint32_t at = static_cast<uint32_t>(static_cast<const char*>(feed) - bytes);
    cut.consumed = at + 1;
    cut.length = (at > 0 && bytes[at - 1] == '\r') ? at - 1 : at;
  }
  if (const void* zero = std::memchr(bytes, 0, cut.length)) {
    cut.length = static_cast<uint32_t>(static_cast<const char*>(zero) - bytes);
  }
  return cut;
}

// Drops trailing control bytes (0 to 31). Bytes from 0x80 up are text (accented letters in
// the player's code page or UTF-8), so unlike a signed comparison they are kept.
inline uint32_t lengthWithoutTrailingControls(const char* text, uint32_t length) {
  while (length > 0 && static_cast<unsigned char>(text[length - 1]) < 32) --length;
  return length;
}

}  // namespace kestrum
