// Round-trip check for the archive tool's test: resolves NAME through a media resolver on
// ARCHIVE, as a game would, and compares the unpacked file with EXPECTED byte for byte.
//   media_archive_round_trip ARCHIVE NAME EXPECTED
// Run it where no file called NAME exists, so the archive is what answers.
#include <cstdio>
#include <string>
#include <vector>

#include "files/files_commands.h"
#include "files/media_resolver.h"
#include "platform/file_access.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: media_archive_round_trip ARCHIVE NAME EXPECTED\n");
    return 2;
  }
  kestrum::MediaResolver resolver;
  resolver.archivePath = argv[1];
  std::string unpacked;
  if (kestrum::resolveMediaFile(resolver, argv[2], unpacked) != 1) {
    std::fprintf(stderr, "%s: not resolved\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> got;
  std::vector<uint8_t> expected;
  bool same = kestrum::platform::readWholeFile(unpacked.c_str(), got) &&
              kestrum::platform::readWholeFile(argv[3], expected) && got == expected;
  kestrum::resetMediaResolver(resolver);
  if (!same) {
    std::fprintf(stderr, "%s: unpacked bytes differ\n", argv[2]);
    return 1;
  }
  return 0;
}
