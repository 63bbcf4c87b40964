// The packed media archive: media files appended to a carrier file, then a directory, then a
// 7-byte trailer (the tag "sbX" and the 32-bit directory offset). Each entry is its unpacked
// length followed by an LZO1X-1 stream. All integers are 32-bit signed little-endian. A negative
// directory offset counts back from the end of the file, and then every entry's offset does too,
// so an archive stays valid when a carrier of any size is prepended to it.
// This file reads the trailer and the directory, unpacks entries, and writes archives (for the
// archive tool). Every offset, size and length read from a file is checked against the file
// before it is used.
// Needs: platform file access, LZO (liblzo2).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/little_endian.h"
#include "platform/file_access.h"

namespace kestrum {

inline constexpr uint8_t kMediaArchiveTag[3] = {0x73, 0x62, 0x58};
inline constexpr int kMediaArchiveTrailerSize = 7;

struct MediaArchiveEntry {
  std::string name;    // 1 to 255 bytes, as stored
  int32_t offset = 0;  // from the start, or from the end when the directory offset is negative
  int32_t size = 0;    // bytes stored: the 4-byte unpacked length and the LZO stream
};

enum class ArchiveTrailer { valid, shortRead, foreign };

// Reads the trailer of an open archive: valid with the directory offset, shortRead when the file
// is too small to hold one, foreign when the tag is not there.
ArchiveTrailer readArchiveTrailer(platform::FileHandle file, int32_t& dirOffset);

// Walks the directory at dirOffset, calling visit(entry) for each entry until the end marker,
// the end of the file, a truncated entry, or visit returning true (then this returns true).
// Reads in blocks: the directory is not held whole.
template <typename Visit>
bool visitArchiveDirectory(platform::FileHandle file, int32_t dirOffset, Visit visit);

// Unpacks an entry into bytes; false when the entry runs outside the file, is shorter than its
// length field, announces a length it cannot hold, or its stream is not valid LZO1X. Bytes
// after the stream's end marker are ignored.
bool unpackArchiveEntry(platform::FileHandle file, int32_t dirOffset,
                        const MediaArchiveEntry& entry, std::vector<uint8_t>& bytes);

// True when stored (an entry name) equals the last characters of requested, ignoring ASCII case.
bool archiveNameMatches(const std::string& stored, const char* requested);

// One file to pack: the name stored in the directory (1 to 255 bytes) and its content.
struct MediaArchiveInput {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Builds an archive: carrier bytes, the LZO1X-1 packed entries, the directory, the trailer.
// With negativeOffsets the directory and entry offsets count back from the end. False (output
// untouched) when a name is empty or longer than 255 bytes or the archive would not fit the
// 32-bit offsets.
bool buildMediaArchive(const std::vector<uint8_t>& carrier,
                       const std::vector<MediaArchiveInput>& inputs, bool negativeOffsets,
                       std::vector<uint8_t>& archive);

// --- implementation of the directory walk --------------------------------------------------

namespace archive_detail {
// A forward reader over an open file in blocks, so that the directory costs a few reads.
class BlockReader {
 public:
  explicit BlockReader(platform::FileHandle file) : file_(file) {}
  // Reads count bytes; false when fewer remain.
  bool read(void* out, size_t count);

 private:
  platform::FileHandle file_;
  uint8_t block_[16384];
  size_t filled_ = 0;
  size_t used_ = 0;
};
bool seekToDirectory(platform::FileHandle file, int32_t dirOffset);
}  // namespace archive_detail

template <typename Visit>
bool visitArchiveDirectory(platform::FileHandle file, int32_t dirOffset, Visit visit) {
  if (!archive_detail::seekToDirectory(file, dirOffset)) return false;
  archive_detail::BlockReader reader(file);
  MediaArchiveEntry entry;
  char name[255];
  uint8_t numbers[8];
  for (;;) {
    uint8_t length = 0;
    if (!reader.read(&length, 1) || length == 0) return false;
    if (!reader.read(name, length) || !reader.read(numbers, 8)) return false;
    entry.name.assign(name, length);
    entry.offset = readLittleInt32(numbers);
    entry.size = readLittleInt32(numbers + 4);
    if (visit(static_cast<const MediaArchiveEntry&>(entry))) return true;
  }
}

}  // namespace kestrum
