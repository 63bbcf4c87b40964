// Media resolvers: disk first, then the packed media archive, unpacking the matching entry into
// the temporary folder. The directory is read afresh on every miss; nothing is cached.
// Surprising: an entry's stored name becomes part of the temporary file's name, so folder
// separators in it are replaced; "gfx/hero.png" unpacks to "~sbxAAgfx_hero.png" and no stored
// name can reach outside the temporary folder.
// Needs: the archive reader, platform file access, folders (game names) and the temporary folder.
#include "files/media_resolver.h"

#include "engine/engine_state.h"
#include "files/files_commands.h"
#include "files/media_archive.h"
#include "platform/error_log.h"
#include "platform/file_access.h"
#include "platform/folders.h"

namespace kestrum {

namespace {

using platform::FileHandle;

char residueLetter(int32_t value) {
  return static_cast<char>('A' + static_cast<uint32_t>(value) % 26);
}

std::string temporaryNameFor(const MediaArchiveEntry& entry) {
  std::string path = platform::temporaryFolder();
  path += "~sbx";
  path += residueLetter(entry.offset);
  path += residueLetter(entry.size);
  for (char c : entry.name) {
    path += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  }
  return path;
}

void deleteLastTemp(MediaResolver& resolver) {
  if (!resolver.lastTemp.empty()) {
    platform::unlinkFile(resolver.lastTemp.c_str());
    resolver.lastTemp.clear();
  }
}

bool writeTemporaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary folder is shared with other users. A file left at this name is removed; a
  // name that is still taken afterwards (another user's file or link, which this user may not
  // remove) fails the resolution rather than be written through.
  platform::unlinkFile(path.c_str());
  FileHandle file = platform::createNewFile(path.c_str());
  if (file == platform::kNoFile) return false;
  bool written = platform::writeFile(file, bytes.data(), bytes.size());
  platform::closeFile(file);
  if (!written) platform::unlinkFile(path.c_str());
  return written;
}

// A resolution that missed on disk, with the archive open: the trailer, the entry whose name
// matches, and its unpacked bytes in a temporary file.
int resolveFromArchive(MediaResolver& resolver, FileHandle archive, const std::string& name,
                       std::string& outPath) {
  int32_t dirOffset = 0;
  switch (readArchiveTrailer(archive, dirOffset)) {
    case ArchiveTrailer::shortRead:
      outPath.clear();
      return 0;
    case ArchiveTrailer::foreign:
      resolver.enabled = 0;
      return 0;
    case ArchiveTrailer::valid:
      break;
  }
  MediaArchiveEntry match;
  bool found = visitArchiveDirectory(archive, dirOffset, [&](const MediaArchiveEntry& entry) {
    if (!archiveNameMatches(entry.name, name.c_str())) return false;
    match = entry;
    return true;
  });
  std::vector<uint8_t> bytes;
  if (!found || !unpackArchiveEntry(archive, dirOffset, match, bytes)) {
    outPath.clear();
    return 0;
  }
  std::string temporary = temporaryNameFor(match);
  if (!writeTemporaryFile(temporary, bytes)) {
    outPath.clear();
    return 0;
  }
  resolver.lastTemp = temporary;
  outPath = temporary;
  return 1;
}

MediaResolver& fallbackResolver(int which) {
  static MediaResolver resolvers[2];
  return resolvers[which];
}

}  // namespace

MediaResolver* createMediaResolver() { return new MediaResolver(); }

void resetMediaResolver(MediaResolver& resolver) {
  resolver.enabled = 1;
  deleteLastTemp(resolver);
  resolver.archivePath.clear();
}

void freeMediaResolver(MediaResolver* resolver) {
  if (resolver == nullptr) return;
  resetMediaResolver(*resolver);
  delete resolver;
}

MediaResolver& generalMediaResolver() {
  return engine.generalResolver != nullptr ? *engine.generalResolver : fallbackResolver(0);
}

MediaResolver& movieMediaResolver() {
  return engine.movieResolver != nullptr ? *engine.movieResolver : fallbackResolver(1);
}

int resolveMediaFile(MediaResolver& resolver, const char* name, std::string& outPath) {
  deleteLastTemp(resolver);
  if (name == nullptr || name[0] == '\0') {
    outPath.clear();
    return 0;
  }
  std::string requested = name;  // name may live in outPath
  std::string onDisk = platform::resolveFileName(requested.c_str());
  FileHandle file = platform::openForReading(onDisk.c_str());
  if (file != platform::kNoFile) {
    platform::closeFile(file);
    outPath = onDisk;
    return 1;
  }
  if (resolver.enabled == 0) return 0;
  FileHandle archive = platform::kNoFile;
  if (!resolver.archivePath.empty()) {
    archive =
        platform::openForReading(platform::resolveFileName(resolver.archivePath.c_str()).c_str());
  }
  if (archive == platform::kNoFile) {
    resolver.enabled = 0;
    return 0;
  }
  int result = resolveFromArchive(resolver, archive, requested, outPath);
  platform::closeFile(archive);
  return result;
}

int resolveMediaFile(MediaResolver& resolver, BasicString& path) {
  std::string out = path.cString();
  int result = resolveMediaFile(resolver, path.cString(), out);
  path.assign(out.c_str());
  return result;
}

void setMediaArchives(const BasicString& generalPath, const BasicString& moviePath) {
  MediaResolver& general = generalMediaResolver();
  MediaResolver& movie = movieMediaResolver();
  resetMediaResolver(general);
  resetMediaResolver(movie);
  general.archivePath = generalPath.cString();
  movie.archivePath = moviePath.cString();
}

std::string resolvedMediaName(const BasicString& name) {
  std::string resolved = name.cString();
  resolveMediaFile(generalMediaResolver(), name.cString(), resolved);
  return resolved;
}

}  // namespace kestrum
