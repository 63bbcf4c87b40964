// The key-value store: parsing, lookup, changes, formatting, and the write-back of the game
// program's store when another file is opened and at process exit (a static object's
// destructor, since the program ends through std::exit).
// A line is read whole, however long (line_cutting.h), so a value of any length survives a
// save and a reload.
// Needs: the media resolver, whole-file reading and crash-safe replacement (file_bytes.h).
#include "files/key_value_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/ascii_case.h"
#include "files/file_bytes.h"
#include "files/files_commands.h"
#include "files/line_cutting.h"
#include "files/media_resolver.h"

namespace kestrum {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool endsName(char c) { return isBlank(c) || c == '='; }

bool sameIgnoringCase(const BasicString& a, const char* b, uint32_t bLength) {
  return a.length == bLength && kestrum::sameIgnoringCase(a.cString(), b, bLength);
}

BasicString textOf(const char* bytes, size_t length) {
  BasicString text;
  text.appendBytes(bytes, static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)));
  return text;
}

struct Parser {
  KeyValueStore& store;
  KeyValueSection current;

  void finishSection() {
    if (current.entries.empty()) return;
    store.sections.push_back(std::move(current));
    current = KeyValueSection{};
  }

  // A header ends the section before it. Its name, when it has one, names the next section;
  // a header with no entries after it therefore only renames what follows.
  void takeHeader(const char* line, size_t at, size_t length) {
    finishSection();
    ++at;  // past "["
    while (at < length && isBlank(line[at])) ++at;
    size_t end = at;
    while (end < length && !endsName(line[end])) ++end;
    if (end > at && line[end - 1] == ']') --end;
    if (end > at) current.sectionName = textOf(line + at, end - at);
  }

  // Only a line with nothing after its separator and blanks is ignored: a value made of
  // control bytes alone keeps its key, with the empty value.
  void takeEntry(const char* line, size_t at, size_t length) {
    size_t keyEnd = at;
    while (keyEnd < length && !endsName(line[keyEnd])) ++keyEnd;
    if (keyEnd >= length) return;  // no separator
    size_t valueStart = keyEnd + 1;
    while (valueStart < length && isBlank(line[valueStart])) ++valueStart;
    if (valueStart >= length) return;
    size_t valueLength = lengthWithoutTrailingControls(line + valueStart, length - valueStart);
    current.entries.push_back(
        KeyValueEntry{textOf(line + at, keyEnd - at), textOf(line + valueStart, valueLength)});
  }

  void takeLine(const char* line, size_t length) {
    size_t at = 0;
    while (at < length && isBlank(line[at])) ++at;
    if (at < length && line[at] == ';') return;
    if (at < length && line[at] == '[') {
      takeHeader(line, at, length);
    } else {
      takeEntry(line, at, length);
    }
  }
};

KeyValueSection* findSection(KeyValueStore& store, const BasicString& name) {
  for (KeyValueSection& section : store.sections) {
    if (sameIgnoringCase(section.sectionName, name.cString(), name.length)) return &section;
  }
  return nullptr;
}

void writeBack(const KeyValueStore& store) {
  if (store.dirty == 0 || store.keyValueFileName.length == 0) return;
  std::string text = formatKeyValueText(store);
  // A failed write-back is silent: the game goes on and the old file stays whole.
  replaceFileBytes(store.keyValueFileName.cString(), text.data(), text.size());
}

struct KeyValueStoreAtExit {
  KeyValueStore store;
  ~KeyValueStoreAtExit() { writeBack(store); }
};

KeyValueStoreAtExit& storeAtExit() {
  static KeyValueStoreAtExit holder;
  return holder;
}

}  // namespace

KeyValueStore& keyValueStore() { return storeAtExit().store; }

void parseKeyValueText(KeyValueStore& store, const char* bytes, size_t size) {
  store.sections.clear();
  Parser parser{store, KeyValueSection{}};
  size_t position = 0;
  while (position < size) {
    LineCut cut = cutLine(bytes + position, size - position);
    parser.takeLine(bytes + position, cut.length);
    position += cut.consumed;
  }
  parser.finishSection();
}

bool loadKeyValueFile(KeyValueStore& store, const char* path) {
  store.sections.clear();
  std::string bytes;
  if (!readFileBytes(path, bytes)) return false;
  parseKeyValueText(store, bytes.data(), bytes.size());
  return true;
}

BasicString lookupKeyValue(const KeyValueStore& store, const char* section, const char* key) {
  uint32_t sectionLength = static_cast<uint32_t>(std::strlen(section));
  uint32_t keyLength = static_cast<uint32_t>(std::strlen(key));
  for (const KeyValueSection& candidate : store.sections) {
    if (!sameIgnoringCase(candidate.sectionName, section, sectionLength)) continue;
    // Only the first section of a name counts, even when a later one has the key.
    for (const KeyValueEntry& entry : candidate.entries) {
      if (sameIgnoringCase(entry.key, key, keyLength)) return entry.value;
    }
    break;
  }
  return BasicString("NO_DATA");
}

std::string formatKeyValueText(const KeyValueStore& store) {
  std::string text;
  for (const KeyValueSection& section : store.sections) {
    text.append("[").append(section.sectionName.cString()).append("]\r\n");
    for (const KeyValueEntry& entry : section.entries) {
      text.append(entry.key.cString()).append("=").append(entry.value.cString()).append("\r\n");
    }
  }
  return text;
}

void openKeyValueFile(const BasicString& name) {
  KeyValueStore& store = keyValueStore();
  saveKeyValueFile();
  store.dirty = 0;

  // The store is read from where the resolver found it, but written back under the name the
  // game asked for: a file unpacked from the media archive is a temporary copy that the next
  // resolution deletes, and the saved file on disk then wins over the archive.
  BasicString path(name);
  resolveMediaName(path);
  store.keyValueFileName = name;
  // A file that cannot be read leaves the store empty; writing and saving then creates it.
  loadKeyValueFile(store, path.cString());
}

BasicString readKeyValue(const BasicString& section, const BasicString& key) {
  return lookupKeyValue(keyValueStore(), section.cString(), key.cString());
}

void writeKeyValue(const BasicString& section, const BasicString& key, const BasicString& value) {
  KeyValueStore& store = keyValueStore();
  if (key.length == 0) {
    // Removing a whole section alone does not mark the store for writing back.
    for (size_t i = 0; i < store.sections.size(); ++i) {
      if (!sameIgnoringCase(store.sections[i].sectionName, section.cString(), section.length)) {
        continue;
      }
      if (i + 1 != store.sections.size()) store.sections[i] = std::move(store.sections.back());
      store.sections.pop_back();
      break;
    }
    return;
  }

  KeyValueSection* target = findSection(store, section);
  if (target == nullptr) {
    store.sections.push_back(KeyValueSection{section, {}});
    target = &store.sections.back();
  }
  std::vector<KeyValueEntry>& entries = target->entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!sameIgnoringCase(entries[i].key, key.cString(), key.length)) continue;
    if (value.length != 0) {
      entries[i].value = value;
    } else {
      if (i + 1 != entries.size()) entries[i] = std::move(entries.back());
      entries.pop_back();
    }
    store.dirty = 1;
    return;
  }
  entries.push_back(KeyValueEntry{key, value});
  store.dirty = 1;
}

void saveKeyValueFile() { writeBack(keyValueStore()); }

}  // namespace kestrum
