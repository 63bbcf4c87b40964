// Whole-file reading and writing for tests.
#include "support/whole_files.h"

#include <fstream>
#include <iterator>

namespace kestrum::testing {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  // trunc replaces any old content, and binary mode keeps line endings byte for byte.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses stop the declaration from being parsed as a function; a stream that
  // failed to open yields an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // This goes through the string version byte for byte.
  writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> readByteVector(const std::filesystem::path& path) {
  std::string bytes = readBytes(path);
  // Each char is converted to one uint8_t, keeping the length.
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace kestrum::testing
