// Library calls by name: binding a function of an external dynamic library at run time. Each
// distinct (lower-cased) library name is loaded once and stays loaded until the process ends,
// so an entry point once obtained stays valid for the whole run.
// Needs: BasicString, the platform's dynamic loader, the debug output of a debug run.
#pragma once

#include <cstddef>

#include "core/basic_string.h"

namespace kestrum {

// Sets entryPoint to the address that libraryName exports under functionName, or to null.
// libraryName is rewritten in lower case (ASCII letters only) and that text is the cache key.
// A library that cannot be loaded is not remembered; in a debug run its failure is sent as
// "Failed to load: " + name on the debug channel.
void getLibraryFunction(BasicString& libraryName, const BasicString& functionName,
                        void*& entryPoint);

// The number of libraries loaded so far (for diagnostics and tests).
size_t loadedLibraryCount();

}  // namespace kestrum
