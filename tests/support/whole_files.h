// Whole files in tests: a fixture written in one call, a result read in one call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrum::testing {

// Creates or replaces path with exactly bytes.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
// The whole file, or empty when it cannot be read.
std::string readBytes(const std::filesystem::path& path);

// The same for binary fixtures held as byte vectors.
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readByteVector(const std::filesystem::path& path);

}  // namespace kestrum::testing
