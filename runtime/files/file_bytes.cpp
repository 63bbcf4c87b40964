// Whole-file reading and crash-safe replacement for game names.
// Needs: platform file access, folders and file replacement; the media resolver.
#include "files/file_bytes.h"

#include <new>

#include "files/media_resolver.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"
#include "platform/folders.h"

namespace kestrum {

bool readFileBytes(const char* name, std::string& bytes) {
  bytes.clear();
  std::string path = platform::resolveFileName(name);
  platform::FileHandle file = platform::openForReading(path.c_str());
  if (file == platform::kNoFile) return false;
  int64_t size = platform::fileSize(file);
  bool ok = size >= 0;
  if (ok) {
    try {
      bytes.resize(static_cast<size_t>(size));
      int64_t got = platform::readFile(file, bytes.data(), bytes.size());
      ok = got >= 0;
      bytes.resize(ok ? static_cast<size_t>(got) : 0);
    } catch (const std::bad_alloc&) {
      ok = false;  // a file too large to hold fails as an unreadable one does
      bytes.clear();
    }
  }
  platform::closeFile(file);
  return ok;
}

bool replaceFileBytes(const char* name, const char* bytes, size_t size) {
  std::string path = platform::resolveFileName(name);
  return platform::replaceFileContents(path.c_str(), bytes, size);
}

bool resolveMediaName(BasicString& name) {
  std::string resolved;
  if (resolveMediaFile(generalMediaResolver(), name.cString(), resolved) != 1) return false;
  name.assign(resolved.c_str());
  return true;
}

}  // namespace kestrum
