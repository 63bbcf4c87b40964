// Whole-file helpers shared by the line-numbered file and the key-value store: reading a file
// named by the game, replacing one crash-safely, and resolving a name through the general media
// resolver.
// Needs: platform file access, folders (game names) and crash-safe replacement; the media
// resolver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/basic_string.h"

namespace kestrum {

// Reads the whole file that the game name stands for. False when it cannot be opened (missing,
// a folder) or read, or is too large to hold in memory.
bool readFileBytes(const char* name, std::string& bytes);

// Replaces the file that the game name stands for with size bytes. Either the old or the new
// file exists whole at every moment; false (old file untouched) when the write fails.
bool replaceFileBytes(const char* name, const char* bytes, size_t size);

// Passes name through the general media resolver; on success name becomes the resolved path.
// False when the resolver found no readable file.
bool resolveMediaName(BasicString& name);

}  // namespace kestrum
