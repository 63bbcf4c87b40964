// media_archive: makes and inspects packed media archives for game authors.
//   media_archive pack [--negative] [--carrier FILE] ARCHIVE [--as NAME] FILE ...
//   media_archive list ARCHIVE
//   media_archive extract ARCHIVE NAME [OUTPUT]
// pack stores each FILE under its path as written (or under NAME), LZO1X-1 packed, after the
// carrier's bytes; --negative counts the directory and entry offsets back from the end, so the
// archive can later be appended to any carrier. extract finds the entry as the runtime does (the
// first whose name ends the request, ignoring case) and unpacks it with the runtime's own code,
// so what it writes is what a game would read. OUTPUT "-" is standard output.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/media_archive.h"
#include "platform/file_access.h"

namespace {

using kestrum::MediaArchiveEntry;
using kestrum::MediaArchiveInput;
namespace platform = kestrum::platform;

int usage() {
  std::fprintf(
      stderr,
      "usage: media_archive pack [--negative] [--carrier FILE] ARCHIVE [--as NAME] FILE ...\n"
      "       media_archive list ARCHIVE\n"
      "       media_archive extract ARCHIVE NAME [OUTPUT]\n");
  return 2;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path == "-") return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  platform::FileHandle file = platform::openForWriting(path.c_str());
  if (file == platform::kNoFile) return false;
  bool written = platform::writeFile(file, bytes.data(), bytes.size());
  platform::closeFile(file);
  return written;
}

int pack(int argc, char** argv) {
  bool negative = false;
  std::string carrierPath;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (std::strcmp(argv[i], "--negative") == 0) {
      negative = true;
    } else if (std::strcmp(argv[i], "--carrier") == 0 && i + 1 < argc) {
      carrierPath = argv[++i];
    } else {
      return usage();
    }
  }
  if (i >= argc) return usage();
  std::string archivePath = argv[i++];

  std::vector<uint8_t> carrier;
  if (!carrierPath.empty() && !platform::readWholeFile(carrierPath.c_str(), carrier)) {
    std::fprintf(stderr, "media_archive: cannot read carrier %s\n", carrierPath.c_str());
    return 1;
  }
  std::vector<MediaArchiveInput> inputs;
  while (i < argc) {
    std::string name;
    if (std::strcmp(argv[i], "--as") == 0) {
      if (i + 2 >= argc) return usage();
      name = argv[i + 1];
      i += 2;
    }
    const char* path = argv[i++];
    MediaArchiveInput input;
    input.name = name.empty() ? path : name;
    if (input.name.empty() || input.name.size() > 255) {
      std::fprintf(stderr, "media_archive: entry names are 1 to 255 bytes: %s\n",
                   input.name.c_str());
      return 1;
    }
    if (!platform::readWholeFile(path, input.bytes)) {
      std::fprintf(stderr, "media_archive: cannot read %s\n", path);
      return 1;
    }
    inputs.push_back(std::move(input));
  }
  std::vector<uint8_t> archive;
  if (!kestrum::buildMediaArchive(carrier, inputs, negative, archive)) {
    std::fprintf(stderr, "media_archive: the archive would exceed 2 GB\n");
    return 1;
  }
  if (!writeWholeFile(archivePath, archive)) {
    std::fprintf(stderr, "media_archive: cannot write %s\n", archivePath.c_str());
    return 1;
  }
  return 0;
}

// Opens an archive and reads its trailer; kNoFile (with a message) when it is not one.
platform::FileHandle openArchive(const char* path, int32_t& dirOffset) {
  platform::FileHandle file = platform::openForReading(path);
  if (file == platform::kNoFile) {
    std::fprintf(stderr, "media_archive: cannot open %s\n", path);
    return file;
  }
  if (kestrum::readArchiveTrailer(file, dirOffset) != kestrum::ArchiveTrailer::valid) {
    std::fprintf(stderr, "media_archive: %s is not a packed media archive\n", path);
    platform::closeFile(file);
    return platform::kNoFile;
  }
  return file;
}

int list(const char* path) {
  int32_t dirOffset = 0;
  platform::FileHandle file = openArchive(path, dirOffset);
  if (file == platform::kNoFile) return 1;
  std::printf("directory at %d (%s)\n", dirOffset,
              dirOffset < 0 ? "from the end" : "from the start");
  std::vector<MediaArchiveEntry> entries;
  kestrum::visitArchiveDirectory(file, dirOffset, [&](const MediaArchiveEntry& entry) {
    entries.push_back(entry);
    return false;
  });
  std::printf("%-12s %-12s %s\n", "offset", "stored", "name");
  for (const MediaArchiveEntry& entry : entries) {
    std::printf("%-12d %-12d %s\n", entry.offset, entry.size, entry.name.c_str());
  }
  platform::closeFile(file);
  return 0;
}

int extract(const char* path, const char* name, const char* output) {
  int32_t dirOffset = 0;
  platform::FileHandle file = openArchive(path, dirOffset);
  if (file == platform::kNoFile) return 1;
  MediaArchiveEntry match;
  bool found = kestrum::visitArchiveDirectory(file, dirOffset, [&](const MediaArchiveEntry& entry) {
    if (!kestrum::archiveNameMatches(entry.name, name)) return false;
    match = entry;
    return true;
  });
  std::vector<uint8_t> bytes;
  bool unpacked = found && kestrum::unpackArchiveEntry(file, dirOffset, match, bytes);
  platform::closeFile(file);
  if (!found) {
    std::fprintf(stderr, "media_archive: no entry for %s\n", name);
    return 1;
  }
  if (!unpacked) {
    std::fprintf(stderr, "media_archive: entry %s is damaged\n", match.name.c_str());
    return 1;
  }
  std::string target = output != nullptr ? output : name;
  if (!writeWholeFile(target, bytes)) {
    std::fprintf(stderr, "media_archive: cannot write %s\n", target.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  if (command == "pack") return pack(argc - 2, argv + 2);
  if (command == "list" && argc == 3) return list(argv[2]);
  if (command == "extract" && (argc == 4 || argc == 5)) {
    return extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  }
  return usage();
}
