// Fuzz target: splitting arbitrary bytes at arbitrary delimiters. The first byte says how many
// of the following bytes form the delimiter set; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/basic_array.h"
#include "core/basic_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t delimiterCount = data[0] % 8;
  if (delimiterCount > size - 1) delimiterCount = size - 1;
  // Texts are zero-terminated: a zero byte ends them, as it would in the game.
  std::string delimiters(reinterpret_cast<const char*>(data + 1), delimiterCount);
  std::string text(reinterpret_cast<const char*>(data + 1 + delimiterCount),
                   size - 1 - delimiterCount);
  kestrum::BasicStringArray pieces;
  kestrum::splitText(kestrum::BasicString(text.c_str()), pieces,
                     kestrum::BasicString(delimiters.c_str()));
  return 0;
}
