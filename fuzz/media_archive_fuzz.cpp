// Fuzz target: resolving a name through an archive made of arbitrary bytes. The archive and
// every unpacked file live in a temporary folder of this process's own, which is also where the
// resolver is told to unpack (TMPDIR), so nothing is written anywhere else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/files_commands.h"
#include "files/media_resolver.h"

namespace {

std::string madeFolder;

void removePrivateFolder() { std::filesystem::remove_all(madeFolder); }

// Made on first use and removed when the process ends.
const std::string& privateFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/kestrum-archive-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    setenv("TMPDIR", made, 1);
    madeFolder = made;
    std::atexit(removePrivateFolder);
    return std::string(made) + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = privateFolder();
  std::string archive = folder + "archive.dat";
  FILE* file = std::fopen(archive.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  kestrum::MediaResolver resolver;
  resolver.archivePath = archive;
  // Entries named "png", "hero.png", "gfx/hero.png" and so on all match this request.
  std::string request = folder + "missing/gfx/hero.png";
  std::string out;
  if (kestrum::resolveMediaFile(resolver, request.c_str(), out) == 1 &&
      out.compare(0, folder.size(), folder) != 0) {
    __builtin_trap();  // an unpacked file outside the temporary folder
  }
  kestrum::resetMediaResolver(resolver);
  return 0;
}
