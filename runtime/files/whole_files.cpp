// fileSize, fileExists, deleteFile, copyFile, the current directory and platformInfo.
// Needs: platform file access, folders, file identity and system information.
#include "files/whole_files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ascii_case.h"
#include "files/files_commands.h"
#include "platform/file_access.h"
#include "platform/file_identity.h"
#include "platform/folders.h"
#include "platform/system_info.h"

namespace kestrum {

namespace {

// Turns a game name (backslashes, any letter case) into the path the platform opens; each helper
// below goes through it.
std::string pathOf(const BasicString& name) { return platform::resolveFileName(name.cString()); }

// The serial used when the system gives none; the mask is applied to every serial so that the
// text does not show the machine identifier itself.
constexpr uint32_t kSerialWhenUnknown = 0xFA17ED;
constexpr uint32_t kSerialMask = 0x5C3A81E7;

constexpr size_t kCopyChunk = 4096;

// Copies exactly size bytes in pieces of at most kCopyChunk; for size 10000 the pieces are 4096,
// 4096 and 1808. Any short read or failed write stops the copy with false.
bool copyChunks(platform::FileHandle from, platform::FileHandle to, uint64_t size) {
  char chunk[kCopyChunk];
  while (size > 0) {
    size_t piece = size < kCopyChunk ? static_cast<size_t>(size) : kCopyChunk;
    if (platform::readFile(from, chunk, piece) != static_cast<int64_t>(piece)) return false;
    if (!platform::writeFile(to, chunk, piece)) return false;
    size -= piece;
  }
  return true;
}

}  // namespace

double fileSize(const BasicString& name) {
  platform::FileHandle file = platform::openForReading(pathOf(name).c_str());
  if (file == platform::kNoFile) return 0.0;
  int64_t size = platform::fileSize(file);
  platform::closeFile(file);
  if (size < 0) return 0.0;
  // The size keeps only its low 32 bits, so a 5368709120-byte file reports 1073741824; a missing
  // file or failed size query gives 0.
  return static_cast<double>(static_cast<uint32_t>(static_cast<uint64_t>(size)));
}

// Existence means openable for reading: a file that is present but cannot be read reports 0.
double fileExists(const BasicString& name) {
  platform::FileHandle file = platform::openForReading(pathOf(name).c_str());
  if (file == platform::kNoFile) return 0.0;
  platform::closeFile(file);
  return 1.0;
}

double deleteFile(const BasicString& name) {
  return platform::unlinkFile(pathOf(name).c_str()) ? 1.0 : 0.0;
}

// Reports nothing: any failure leaves the destination as it was, or removes it once it was opened.
void copyFile(const BasicString& source, const BasicString& destination) {
  std::string sourcePath = pathOf(source);
  std::string destinationPath = pathOf(destination);
  platform::FileHandle from = platform::openForReading(sourcePath.c_str());
  if (from == platform::kNoFile) return;
  // Opening the destination for writing would empty the source first; where the game was
  // written, that open is refused while the source is open, so the copy does nothing.
  if (platform::sameFile(sourcePath.c_str(), destinationPath.c_str())) {
    platform::closeFile(from);
    return;
  }
  platform::FileHandle to = platform::openForWriting(destinationPath.c_str());
  if (to == platform::kNoFile) {
    platform::closeFile(from);
    return;
  }
  // The size is taken from the open source, so a negative size counts as a failed copy and the
  // partial destination is unlinked.
  int64_t size = platform::fileSize(from);
  bool copied = size >= 0 && copyChunks(from, to, static_cast<uint64_t>(size));
  platform::closeFile(from);
  platform::closeFile(to);
  if (!copied) platform::unlinkFile(destinationPath.c_str());
}

// Backslashes become slashes and a trailing slash is ensured, so an empty folder comes back as
// "/".
BasicString currentDirectory() {
  std::string folder = platform::currentFolder();
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return BasicString(folder.c_str());
}

double setCurrentDirectory(const BasicString& path) {
  // An empty path fails without touching the current folder.
  if (path.length == 0) return 0.0;
  return platform::setCurrentFolder(pathOf(path).c_str()) ? 1.0 : 0.0;
}

// Each snprintf writes two digits and a terminator; the next digits overwrite that terminator, and
// the last one ends up at text[8]. A masked value of 0x01020304 gives "04030201".
BasicString machineIdText(uint32_t serial) {
  uint32_t value = serial ^ kSerialMask;
  char text[9];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(text + 2 * i, 3, "%02X", static_cast<unsigned>((value >> (8 * i)) & 0xFF));
  }
  return BasicString(text);
}

BasicString platformInfo(BasicString& key) {
  // The caller's key is upper-cased in place, so "id" matches "ID" and the caller sees the changed
  // text.
  upperAsciiInPlace(key.text, key.length);
  const char* name = key.cString();
  if (name[0] == 0) return BasicString("LINUX");
  if (std::strcmp(name, "ID") == 0) {
    // The serial starts as the fallback so that it stands whenever the platform call does not set
    // it.
    uint32_t serial = kSerialWhenUnknown;
    platform::machineSerialNumber(serial);
    return machineIdText(serial);
  }
  if (std::strcmp(name, "DEVICE") == 0) return BasicString("DESKTOP");
  if (std::strcmp(name, "TIME") == 0) {
    platform::LocalDateTime now = platform::localDateTime();
    char text[64];
    // Fields are not zero-padded: single-digit months, days, hours, minutes and seconds stay one
    // digit.
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return BasicString(text);
  }
  // Any other key gives this text rather than an empty one.
  return BasicString("NO_DATA");
}

}  // namespace kestrum
