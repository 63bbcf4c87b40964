// Fuzz target: the key-value file parser on arbitrary bytes, then lookups, and two properties
// of a store written out and read back: it is the same store when no value is empty, and a
// second round trip changes nothing (a key with an empty value is written as "k=", which
// reading ignores, so the first round trip may drop such keys).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/files_commands.h"
#include "files/key_value_store.h"

namespace {

std::string roundTrip(const std::string& text) {
  kestrum::KeyValueStore store;
  kestrum::parseKeyValueText(store, text.data(), text.size());
  return kestrum::formatKeyValueText(store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrum;
  KeyValueStore store;
  parseKeyValueText(store, reinterpret_cast<const char*>(data), size);
  std::string written = formatKeyValueText(store);

  bool someValueEmpty = false;
  for (const KeyValueSection& section : store.sections) {
    if (section.entries.empty()) std::abort();  // sections without entries are never loaded
    for (const KeyValueEntry& entry : section.entries) {
      if (entry.value.length == 0) someValueEmpty = true;
      lookupKeyValue(store, section.sectionName.cString(), entry.key.cString());
    }
  }
  lookupKeyValue(store, "", "");

  std::string again = roundTrip(written);
  if (!someValueEmpty && again != written) std::abort();
  if (roundTrip(again) != again) std::abort();
  return 0;
}
