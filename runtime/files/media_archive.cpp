// The packed media archive: trailer, directory walk, unpacking and building. The unpacked length
// of an entry is checked against what its LZO stream could possibly produce before anything is
// allocated, and an entry is only good when the decompressor reaches its stream's end marker
// without a complaint (bytes after that marker are ignored).
// Needs: platform file access, liblzo2.
#include "files/media_archive.h"

#include "core/ascii_case.h"

#include <lzo/lzo1x.h>

#include <cstring>

namespace kestrum {

namespace {

using platform::FileHandle;
using platform::SeekFrom;

// An LZO1X stream cannot expand by more than 255 bytes per input byte (a long match spends one
// byte per further 255 bytes of length), so a larger unpacked length is a damaged entry.
constexpr int64_t kMaxExpansion = 256;
constexpr int64_t kExpansionSlack = 4096;

void appendInt32(std::vector<uint8_t>& out, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

bool lzoReady() {
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

// The absolute position of an archive offset, or -1 when it lies outside the file.
int64_t absolutePosition(int64_t fileLength, int32_t dirOffset, int32_t offset) {
  int64_t position = dirOffset < 0 ? fileLength + offset : offset;
  return position < 0 || position > fileLength ? -1 : position;
}

}  // namespace

namespace archive_detail {

bool BlockReader::read(void* out, size_t count) {
  auto* dest = static_cast<uint8_t*>(out);
  while (count > 0) {
    if (used_ == filled_) {
      int64_t n = platform::readFile(file_, block_, sizeof block_);
      if (n <= 0) return false;
      filled_ = static_cast<size_t>(n);
      used_ = 0;
    }
    size_t take = filled_ - used_ < count ? filled_ - used_ : count;
    std::memcpy(dest, block_ + used_, take);
    used_ += take;
    dest += take;
    count -= take;
  }
  return true;
}

bool seekToDirectory(FileHandle file, int32_t dirOffset) {
  int64_t length = platform::fileSize(file);
  if (length < 0) return false;
  int64_t position = absolutePosition(length, dirOffset, dirOffset);
  return position >= 0 && platform::seekFile(file, position, SeekFrom::start);
}

}  // namespace archive_detail

ArchiveTrailer readArchiveTrailer(FileHandle file, int32_t& dirOffset) {
  uint8_t trailer[kMediaArchiveTrailerSize];
  if (!platform::seekFile(file, -kMediaArchiveTrailerSize, SeekFrom::end) ||
      platform::readFile(file, trailer, sizeof trailer) != kMediaArchiveTrailerSize) {
    return ArchiveTrailer::shortRead;
  }
  if (std::memcmp(trailer, kMediaArchiveTag, 3) != 0) return ArchiveTrailer::foreign;
  dirOffset = readLittleInt32(trailer + 3);
  return ArchiveTrailer::valid;
}

bool unpackArchiveEntry(FileHandle file, int32_t dirOffset, const MediaArchiveEntry& entry,
                        std::vector<uint8_t>& bytes) {
  bytes.clear();
  int64_t length = platform::fileSize(file);
  if (length < 0 || entry.size < 4) return false;
  int64_t start = absolutePosition(length, dirOffset, entry.offset);
  if (start < 0 || start + entry.size > length) return false;

  std::vector<uint8_t> stored(static_cast<size_t>(entry.size));
  if (!platform::seekFile(file, start, SeekFrom::start) ||
      platform::readFile(file, stored.data(), stored.size()) != entry.size) {
    return false;
  }
  int32_t unpackedLength = readLittleInt32(stored.data());
  int64_t streamLength = entry.size - 4;
  if (unpackedLength < 0 || unpackedLength > streamLength * kMaxExpansion + kExpansionSlack) {
    return false;
  }
  if (!lzoReady()) return false;
  bytes.resize(static_cast<size_t>(unpackedLength));
  lzo_uint produced = bytes.size();
  int result = lzo1x_decompress_safe(stored.data() + 4, static_cast<lzo_uint>(streamLength),
                                     bytes.data(), &produced, nullptr);
  // Spare bytes after the stream's end marker (a packer that pads its entries) leave the
  // unpacked data whole; every other complaint of the decompressor means damaged data.
  if (result != LZO_E_OK && result != LZO_E_INPUT_NOT_CONSUMED) {
    bytes.clear();
    return false;
  }
  bytes.resize(produced);
  return true;
}

bool archiveNameMatches(const std::string& stored, const char* requested) {
  if (stored.empty() || requested == nullptr) return false;
  size_t requestedLength = std::strlen(requested);
  if (requestedLength < stored.size()) return false;
  const char* tail = requested + (requestedLength - stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    if (!sameLetterIgnoringCase(tail[i], stored[i])) return false;
  }
  return true;
}

bool buildMediaArchive(const std::vector<uint8_t>& carrier,
                       const std::vector<MediaArchiveInput>& inputs, bool negativeOffsets,
                       std::vector<uint8_t>& archive) {
  if (!lzoReady()) return false;
  for (const MediaArchiveInput& input : inputs) {
    if (input.name.empty() || input.name.size() > 255) return false;
  }
  std::vector<uint8_t> out(carrier);
  std::vector<int64_t> offsets;
  std::vector<int64_t> sizes;
  std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
  for (const MediaArchiveInput& input : inputs) {
    if (input.bytes.size() > INT32_MAX) return false;
    int64_t start = static_cast<int64_t>(out.size());
    appendInt32(out, static_cast<int32_t>(input.bytes.size()));
    // The worst case growth of LZO1X-1 on incompressible data.
    size_t bound = input.bytes.size() + input.bytes.size() / 16 + 64 + 3;
    out.resize(out.size() + bound);
    lzo_uint packed = 0;
    if (lzo1x_1_compress(input.bytes.data(), input.bytes.size(), out.data() + start + 4, &packed,
                         work.data()) != LZO_E_OK) {
      return false;
    }
    out.resize(static_cast<size_t>(start) + 4 + packed);
    offsets.push_back(start);
    sizes.push_back(static_cast<int64_t>(out.size()) - start);
  }
  int64_t directory = static_cast<int64_t>(out.size());
  size_t directoryBytes = 1;
  for (const MediaArchiveInput& input : inputs) directoryBytes += 1 + input.name.size() + 8;
  int64_t total = directory + static_cast<int64_t>(directoryBytes) + kMediaArchiveTrailerSize;
  if (total > INT32_MAX) return false;
  // Negative offsets are distances back from the end, which is known only now.
  int64_t base = negativeOffsets ? total : 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    out.push_back(static_cast<uint8_t>(inputs[i].name.size()));
    out.insert(out.end(), inputs[i].name.begin(), inputs[i].name.end());
    appendInt32(out, static_cast<int32_t>(offsets[i] - base));
    appendInt32(out, static_cast<int32_t>(sizes[i]));
  }
  out.push_back(0);
  out.insert(out.end(), kMediaArchiveTag, kMediaArchiveTag + 3);
  appendInt32(out, static_cast<int32_t>(directory - base));
  archive.swap(out);
  return true;
}

}  // namespace kestrum
