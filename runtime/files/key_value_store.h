// The key-value store: a sectioned text file ("[Section]" lines, then "key=value" lines) loaded
// whole, read and changed in memory, and written back whole when it changed. One store belongs
// to the game program; the 3D model loader parses files of its own into stores it owns.
// Needs: BasicString, the media resolver, the file byte helpers.
// Surprising, and kept because stored files rely on it: the separator after a key is a single
// byte, so "k = v" gives the value "= v"; a section name ends at the first blank; sections with
// no entries vanish on loading; removals move the last entry (or section) into the gap.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/basic_string.h"

namespace kestrum {

struct KeyValueEntry {
  BasicString key;
  BasicString value;
};

struct KeyValueSection {
  BasicString sectionName;
  std::vector<KeyValueEntry> entries;
};

struct KeyValueStore {
  std::vector<KeyValueSection> sections;  // in file order, then in order of creation
  BasicString keyValueFileName;           // where the store is written back; empty: nowhere
  unsigned char dirty = 0;                // an entry was added, changed or removed
};

// The game program's store. Written back when dirty at process exit.
KeyValueStore& keyValueStore();

// Parses bytes as a key-value file into store.sections (emptied first). Name and dirty flag
// are left alone.
void parseKeyValueText(KeyValueStore& store, const char* bytes, size_t size);

// Empties store.sections and parses the file at path (an already resolved path) into it.
// False when the file cannot be read; the sections are then empty.
bool loadKeyValueFile(KeyValueStore& store, const char* path);

// The value of the first matching key of the first matching section (ASCII letters compared
// without regard to case), or "NO_DATA".
BasicString lookupKeyValue(const KeyValueStore& store, const char* section, const char* key);

// The file content that the store is written back as.
std::string formatKeyValueText(const KeyValueStore& store);

}  // namespace kestrum
