// Fuzz target: the key-value file parser on arbitrary bytes, then lookups, and one property:
// a store written out and read back is the same store (checked when every written line fits
// one 1024-byte read, since longer ones are read back in pieces by design).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/key_value_store.h"

namespace {

bool everyLineFitsOneRead(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start >= 1024) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrum;
  KeyValueStore store;
  parseKeyValueText(store, reinterpret_cast<const char*>(data), size);
  std::string written = formatKeyValueText(store);

  for (const KeyValueSection& section : store.sections) {
    for (const KeyValueEntry& entry : section.entries) {
      if (entry.value.length == 0) std::abort();  // entries without a value are never loaded
      lookupKeyValue(store, section.sectionName.cString(), entry.key.cString());
    }
  }
  lookupKeyValue(store, "", "");

  if (everyLineFitsOneRead(written)) {
    KeyValueStore again;
    parseKeyValueText(again, written.data(), written.size());
    if (formatKeyValueText(again) != written) std::abort();
  }
  return 0;
}
