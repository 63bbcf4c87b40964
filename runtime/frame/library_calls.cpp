// Library calls by name: the cache of loaded libraries, keyed by the lower-cased name, and the
// release of every library in load order at process exit (a static object's destructor, since
// the program ends through std::exit).
// Names on this system are case-sensitive while game programs were written against one that
// is not, so a lower-cased name that cannot be loaded is tried once more as the caller wrote
// it; the cache still keys it by the lower-cased name.
// Needs: the platform's dynamic loader, debugPrint, EngineState's debugMode.
#include "frame/library_calls.h"

#include <cstring>
#include <vector>

#include "core/ascii_case.h"
#include "engine/engine_state.h"
#include "frame/debug_output.h"
#include "frame/frame_commands.h"
#include "platform/dynamic_library.h"
#include "platform/folders.h"

namespace kestrum {

namespace {

struct LoadedLibraries {
  std::vector<BasicString> names;  // lower-cased, in load order
  std::vector<void*> handles;      // parallel to names

  ~LoadedLibraries() {
    for (void* handle : handles) platform::closeLibrary(handle);
    handles.clear();
    names.clear();
  }
};

LoadedLibraries& loadedLibraries() {
  static LoadedLibraries libraries;
  return libraries;
}

bool sameText(const BasicString& a, const BasicString& b) {
  return a.length == b.length && std::memcmp(a.cString(), b.cString(), a.length) == 0;
}

void* findLoaded(const LoadedLibraries& libraries, const BasicString& name) {
  for (size_t i = 0; i < libraries.names.size(); ++i) {
    if (sameText(libraries.names[i], name)) return libraries.handles[i];
  }
  return nullptr;
}

// The lower-cased name first, then the name as written. A name with a folder in it is a game's
// file name like any other (backslashes, folders in another case); a bare name is left to the
// loader's search path.
void* loadLibrary(const BasicString& lowerName, const BasicString& writtenName) {
  void* handle = platform::openLibrary(lowerName.cString());
  if (handle != nullptr) return handle;
  std::string written = writtenName.cString();
  if (written.find_first_of("/\\") != std::string::npos) {
    written = platform::resolveFileName(written.c_str());
  }
  if (written != lowerName.cString()) handle = platform::openLibrary(written.c_str());
  return handle;
}

}  // namespace

void getLibraryFunction(BasicString& libraryName, const BasicString& functionName,
                        void*& entryPoint) {
  entryPoint = nullptr;
  BasicString writtenName(libraryName);
  lowerAsciiInPlace(libraryName.text, libraryName.length);

  LoadedLibraries& libraries = loadedLibraries();
  void* handle = findLoaded(libraries, libraryName);
  if (handle == nullptr) {
    handle = loadLibrary(libraryName, writtenName);
    if (handle == nullptr) {
      if (engine.debugMode != 0) debugPrint(concat("Failed to load: ", libraryName));
      return;
    }
    if (libraries.names.capacity() == 0) {
      libraries.names.reserve(512);
      libraries.handles.reserve(512);
    }
    libraries.names.push_back(libraryName);
    libraries.handles.push_back(handle);
  }
  entryPoint = platform::findLibrarySymbol(handle, functionName.cString());
}

size_t loadedLibraryCount() { return loadedLibraries().names.size(); }

}  // namespace kestrum
