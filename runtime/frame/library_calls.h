// Library calls by name: binding a function of an external dynamic library at run time. Each
// distinct (lower-cased) library name is loaded once and stays loaded until the process ends,
// so an entry point once obtained stays valid for the whole run.
// Needs: BasicString, the platform's dynamic loader, the debug output of a debug run.
#pragma once

#include <cstddef>

namespace kestrum {

// The number of libraries loaded so far (for diagnostics and tests).
size_t loadedLibraryCount();

}  // namespace kestrum
