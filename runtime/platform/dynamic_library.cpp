// Dynamic libraries on the POSIX dynamic loader.
// Needs: dlfcn.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace kestrum::platform {

void* openLibrary(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  return ::dlopen(name, RTLD_NOW);
}

void* findLibrarySymbol(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return ::dlsym(library, name);
}

void closeLibrary(void* library) {
  if (library != nullptr) ::dlclose(library);
}

}  // namespace kestrum::platform
