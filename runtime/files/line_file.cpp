// The line-numbered file cache: loading, the write-back of a changed cache, and the game's
// line operations. The write-back goes through a temporary file and a rename, so a crash or a
// full disk while writing never leaves the player's file cut short.
// Needs: whole-file helpers (file_bytes.h), the line rule (line_cutting.h), raiseError.
#include "files/line_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/number_text.h"
#include "core/runtime_error.h"
#include "engine/engine_commands.h"
#include "files/file_bytes.h"
#include "files/files_commands.h"
#include "files/line_cutting.h"

namespace kestrum {

namespace {

bool writeBack(LineFileCache& cache) {
  if (cache.lineFileName.empty() || cache.dirty == 0) return true;
  std::string text = formatLines(cache);
  return replaceFileBytes(cache.lineFileName.c_str(), text.data(), text.size());
}

struct LineFileAtExit {
  LineFileCache cache;
  ~LineFileAtExit() { writeBack(cache); }
};

LineFileAtExit lineFileAtExit;

void clearCache(LineFileCache& cache) {
  for (std::string& line : cache.lines) line.clear();
  cache.lastLine = 0;
  cache.dirty = 0;
}

// Makes name the cached file. False when it had to be loaded and could not be; the cache is
// then empty under that name (error 3 recorded), so a write creates the file.
bool loadLineFile(const BasicString& name) {
  LineFileCache& cache = lineFileCache();
  if (cache.lineFileName.size() == name.length &&
      cache.lineFileName.compare(0, std::string::npos, name.cString(), name.length) == 0) {
    return true;
  }
  writeBack(cache);
  clearCache(cache);
  cache.lineFileName.assign(name.cString(), name.length);

  BasicString path(name);
  std::string bytes;
  if (!resolveMediaName(path) || !readFileBytes(path.cString(), bytes)) {
    raiseError(kErrorShortTransfer);
    return false;
  }
  loadLinesFromBytes(cache, bytes.data(), bytes.size());
  return true;
}

// The line index truncated toward zero, or -1 (error 7 recorded) outside 0 to 255.
int lineIndexOf(double line) {
  if (!(line > -1.0 && line < kLineFileLines)) {
    raiseError(kErrorInvalidArgument);
    return -1;
  }
  return static_cast<int>(line);
}

}  // namespace

LineFileCache& lineFileCache() { return lineFileAtExit.cache; }

void loadLinesFromBytes(LineFileCache& cache, const char* bytes, size_t size) {
  size_t position = 0;
  int count = 0;
  while (position < size && count < kLineFileLines) {
    LineCut cut = cutLine(bytes + position, size - position);
    cache.lines[count].assign(bytes + position, cut.length);
    position += cut.consumed;
    ++count;
  }
  cache.lastLine = count > 0 ? count - 1 : 0;
  cache.dirty = 0;
}

std::string formatLines(const LineFileCache& cache) {
  std::string text;
  for (int i = 0; i <= cache.lastLine && i < kLineFileLines; ++i) {
    text.append(cache.lines[i]).append("\r\n");
  }
  return text;
}

BasicString readFileLine(const BasicString& name, double line) {
  int index = lineIndexOf(line);
  if (index < 0) return BasicString("NO_DATA");
  if (!loadLineFile(name)) return BasicString("NO_FILE");
  const std::string& text = lineFileCache().lines[index];
  size_t length = lengthWithoutTrailingControls(text.data(), text.size());
  if (length == 0) return BasicString("NO_DATA");
  BasicString result;
  result.appendBytes(text.data(), static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)));
  return result;
}

double readFileLineNumber(const BasicString& name, double line) {
  return textToNumber(readFileLine(name, line));
}

void writeFileLine(const BasicString& name, double line, const BasicString& text) {
  int index = lineIndexOf(line);
  if (index < 0) return;
  loadLineFile(name);
  LineFileCache& cache = lineFileCache();
  // The line ends at its first zero byte, as every text written to a text file does.
  size_t length = std::strlen(text.cString());
  if (length > kLineFileLineBytes - 1) length = kLineFileLineBytes - 1;
  cache.lines[index].assign(text.cString(), length);
  if (index > cache.lastLine) cache.lastLine = index;
  cache.dirty = 1;
}

void writeFileLineNumber(const BasicString& name, double line, double value) {
  writeFileLine(name, line, numberToText(value));
}

bool flushLineFile() {
  LineFileCache& cache = lineFileCache();
  if (!writeBack(cache)) return false;
  cache.dirty = 0;
  return true;
}

}  // namespace kestrum
