// Fuzz target: the line-numbered file loader on arbitrary file content. The bytes are loaded
// in memory and, through the game's readFileLine, from a file in a folder of this target's own;
// both must agree, and lines written out read back the same, however long.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/basic_string.h"
#include "files/files_commands.h"
#include "files/line_cutting.h"
#include "files/line_file.h"

namespace {

namespace fs = std::filesystem;

struct ScratchFolder {
  fs::path path =
      fs::temp_directory_path() / ("kestrum-line-file-fuzz-" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& fileForInput() {
  static ScratchFolder folder;
  static fs::path file = folder.path / "lines.txt";
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrum;
  const char* bytes = reinterpret_cast<const char*>(data);
  LineFileCache memory;
  loadLinesFromBytes(memory, bytes, size);
  std::string written = formatLines(memory);

  LineFileCache again;
  loadLinesFromBytes(again, written.data(), written.size());
  if (again.lastLine != memory.lastLine) std::abort();
  for (int i = 0; i <= memory.lastLine; ++i) {
    if (memory.lines[i].size() > size) std::abort();
    if (again.lines[i] != memory.lines[i]) std::abort();
  }

  {
    std::ofstream out(fileForInput(), std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
  }
  lineFileCache() = LineFileCache{};
  BasicString name(fileForInput().c_str());
  for (int i = 0; i < 4; ++i) {
    int index = size > static_cast<size_t>(i) ? data[i] : i;
    BasicString line = readFileLine(name, index);
    std::string expected = "NO_DATA";
    if (index <= memory.lastLine) {
      const std::string& text = memory.lines[index];
      size_t length = lengthWithoutTrailingControls(text.data(), text.size());
      if (length > 0) expected = text.substr(0, length);
    }
    if (std::string(line.cString(), line.length) != expected) std::abort();
  }
  if (lineFileCache().lastLine != memory.lastLine) std::abort();
  lineFileCache() = LineFileCache{};
  return 0;
}
