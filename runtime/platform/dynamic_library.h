// Dynamic libraries loaded by name at run time: open, look up an exported symbol, close.
// Needs: the system's dynamic loader (dlopen).
#pragma once

namespace kestrum::platform {

// Loads the library with every symbol bound at once; null when it cannot be loaded. The name
// follows the loader's search order unless it carries a slash.
void* openLibrary(const char* name);

// The address the library exports under name, or null.
void* findLibrarySymbol(void* library, const char* name);

// Releases one reference to the library; a null library is ignored.
void closeLibrary(void* library);

}  // namespace kestrum::platform
