// The line-numbered file: one text file at a time held as 256 lines in a cache, read and
// written by line number (0 to 255). The cache is loaded again only when another name is asked
// for; a changed cache is written back before another file is loaded and at process exit.
// Needs: BasicString, number text, the media resolver, the program's error state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/basic_string.h"

namespace kestrum {

inline constexpr int kLineFileLines = 256;
// Per line: a line the game writes keeps 1023 bytes (up to its first zero byte). A longer line
// read from the file stays whole.
inline constexpr uint32_t kLineFileLineBytes = 1024;

struct LineFileCache {
  std::string lineFileName;  // the name the cache was loaded under; "" for none
  std::array<std::string, kLineFileLines> lines;
  int32_t lastLine = 0;     // highest line index in use
  unsigned char dirty = 0;  // a line was written since loading
};

// The cache, for the clean-up at exit and for tests.
LineFileCache& lineFileCache();

// Fills the cache from a file's bytes as loading does: up to 256 lines, each up to the next
// line feed however long, so a line keeps its number and a write-back keeps it whole.
void loadLinesFromBytes(LineFileCache& cache, const char* bytes, size_t size);

// The content a cache is written back as: lines 0 to lastLine, each followed by "\r\n".
std::string formatLines(const LineFileCache& cache);

// Writes a changed cache back now (also done at exit). The old file is replaced whole, or left
// untouched when the write fails. False only when a write was needed and failed.
bool flushLineFile();

}  // namespace kestrum
