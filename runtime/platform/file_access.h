// Plain file access for the runtime's readers and writers: open, read, write, seek, size, close,
// delete and an existence test. Handles are small integers; kNoFile marks a failed open.
// Paths are used as given: game names go through resolveFileName (folders.h) first.
// Surprising: openForReading refuses folders, which this system would otherwise open, so that
// "a name that cannot be opened as a file" means the same here as on the game's home system.
// Needs: POSIX files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrum::platform {

using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

enum class SeekFrom { start, current, end };

// An existing file, for reading only; kNoFile when it is missing, unreadable or a folder.
FileHandle openForReading(const char* path);
// Creates the file or empties an existing one, for writing; kNoFile on failure.
FileHandle openForWriting(const char* path);
// Creates a file that must not exist yet, readable by this user only, for writing; kNoFile
// when anything (a file, a link, a folder) is already there. For names in a folder that other
// users share, where a link planted at the name must never be written through.
FileHandle createNewFile(const char* path);

// Reads up to count bytes, retrying short reads until count bytes or the end of the file;
// returns the number read (less than count only at the end), or -1 on an error.
int64_t readFile(FileHandle file, void* buffer, size_t count);
// Writes all count bytes; false when any could not be written.
bool writeFile(FileHandle file, const void* bytes, size_t count);
// Moves the position; false when the result would be negative or the seek fails.
bool seekFile(FileHandle file, int64_t offset, SeekFrom from);
// The file's size in bytes, or -1.
int64_t fileSize(FileHandle file);
// Closes a handle; kNoFile is ignored.
void closeFile(FileHandle file);

// Removes a file; false when it could not be removed (a missing file included).
bool unlinkFile(const char* path);
// True when path names an existing file that is not a folder.
bool fileExists(const char* path);

// Replaces bytes with the whole content of a file; false (bytes empty) when it cannot be opened
// or read, or is larger than limit bytes.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, uint64_t limit = UINT64_MAX);

}  // namespace kestrum::platform
