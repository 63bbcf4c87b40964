// Reading a multi-part description and loading its textures and parts into a slot.
// Needs: the key-value parser, number text, the media resolver, the slots, the mesh loader, the
// GL door.
#include "models/ddw_description.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/ascii_case.h"
#include "core/number_conversion.h"
#include "core/number_text.h"
#include "files/key_value_store.h"
#include "files/media_resolver.h"
#include "models/mesh_loading.h"
#include "models/model_graphics.h"
#include "models/model_slots.h"

namespace kestrum {

namespace {

bool sameName(const BasicString& a, const char* b) {
  size_t length = std::strlen(b);
  return a.length == length && sameIgnoringCase(a.cString(), b, length);
}

// The first section of that name, as lookups take it; null when there is none.
const KeyValueSection* findSection(const KeyValueStore& store, const char* name) {
  for (const KeyValueSection& section : store.sections) {
    if (sameName(section.sectionName, name)) return &section;
  }
  return nullptr;
}

// A section's keys in any case, each with the value of its first entry. A description asks
// for a few keys per part; scanning the section for each made a long one take quadratic time.
class SectionKeys {
 public:
  explicit SectionKeys(const KeyValueSection* section) {
    if (section == nullptr) return;
    for (const KeyValueEntry& entry : section->entries) {
      first_.emplace(folded(entry.key.cString(), entry.key.length), &entry.value);
    }
  }
  // The value of the first entry with that key; null when there is none.
  const BasicString* find(const std::string& key) const {
    auto found = first_.find(folded(key.data(), key.size()));
    return found != first_.end() ? found->second : nullptr;
  }

 private:
  static std::string folded(const char* text, size_t length) {
    std::string key(text, length);
    lowerAsciiInPlace(key.data(), key.size());
    return key;
  }
  std::unordered_map<std::string, const BasicString*> first_;
};

int32_t numberOf(const BasicString* value) {
  return value != nullptr ? saturateToInt32(textToNumber(*value)) : 0;
}

// The section's "count", never more than the section has entries.
int32_t countOf(const KeyValueSection* section, const SectionKeys& keys) {
  if (section == nullptr) return 0;
  int32_t count = numberOf(keys.find("count"));
  int32_t entries = static_cast<int32_t>(std::min<size_t>(section->entries.size(), INT32_MAX));
  return std::clamp(count, 0, entries);
}

std::string fileOf(const SectionKeys& keys, int32_t number, const std::string& folder) {
  const BasicString* value = keys.find(std::to_string(number));
  return value != nullptr ? folder + value->cString() : std::string();
}

// A part's texture key: 1 and 0 both name the first texture; past the table means none.
int32_t textureIndexOf(const BasicString* value, int32_t whenMissing, size_t textureCount) {
  int32_t index = value != nullptr ? numberOf(value) : whenMissing;
  if (index > 0) --index;
  return index >= 0 && static_cast<size_t>(index) < textureCount ? index : -1;
}

}  // namespace

std::string descriptionFolder(const char* path) {
  const char* slash = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') slash = p;
  }
  return slash != nullptr ? std::string(path, static_cast<size_t>(slash - path + 1))
                          : std::string();
}

ModelDescription parseModelDescription(const char* text, size_t size, const std::string& folder) {
  KeyValueStore store;
  parseKeyValueText(store, text, size);
  const KeyValueSection* textures = findSection(store, "textures");
  const KeyValueSection* objects = findSection(store, "objects");
  const SectionKeys textureKeys(textures);
  const SectionKeys objectKeys(objects);
  ModelDescription description;
  int32_t textureCount = countOf(textures, textureKeys);
  for (int32_t i = 1; i <= textureCount; ++i) {
    description.textures.push_back(fileOf(textureKeys, i, folder));
  }
  int32_t partCount = countOf(objects, objectKeys);
  for (int32_t j = 1; j <= partCount; ++j) {
    DescribedPart part;
    part.file = fileOf(objectKeys, j, folder);
    std::string number = std::to_string(j);
    part.textureA = textureIndexOf(objectKeys.find(number + "ta"), 0, description.textures.size());
    part.textureB = textureIndexOf(objectKeys.find(number + "tb"), -1, description.textures.size());
    description.parts.push_back(std::move(part));
  }
  return description;
}

void loadDescription(int32_t slot, const char* path, const char* text, size_t size) {
  ModelSlot& target = modelSlot(slot);
  target.loaded = 1;
  target.multiPart = 1;
  ModelDescription description = parseModelDescription(text, size, descriptionFolder(path));

  // Each resolution may unpack a temporary file and deletes the one before, so every file is
  // read before the next name is resolved.
  std::string resolved;
  target.textures.assign(description.textures.size(), 0);
  ModelGraphics* graphics = modelGraphics();
  for (size_t i = 0; i < description.textures.size(); ++i) {
    const std::string& name = description.textures[i];
    if (name.empty() || graphics == nullptr) continue;
    if (resolveMediaFile(generalMediaResolver(), name.c_str(), resolved) != 1) continue;
    target.textures[i] = graphics->makeTexture(resolved.c_str(), kModelTextureKeyColour);
  }

  setPartCount(target, static_cast<int32_t>(description.parts.size()));
  for (size_t j = 0; j < description.parts.size(); ++j) {
    const DescribedPart& described = description.parts[j];
    MeshObjectX& part = target.parts[j];
    if (!described.file.empty() &&
        resolveMediaFile(generalMediaResolver(), described.file.c_str(), resolved) == 1) {
      loadMesh(part, resolved.c_str());
    }
    part.textureA = described.textureA;
    part.textureB = described.textureB;
  }
}

}  // namespace kestrum
