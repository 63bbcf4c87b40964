// Replays saved fuzz inputs through a fuzz target without libFuzzer, so that every corpus
// runs as an ordinary test with the ordinary compiler. Arguments are files or folders; a
// folder's files are replayed in name order. A missing folder is a failure: it means the
// corpus was not checked in.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool replayFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path target = argv[i];
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(target)) {
      for (const auto& entry : std::filesystem::directory_iterator(target)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
    } else if (std::filesystem::exists(target)) {
      files.push_back(target);
    } else {
      std::fprintf(stderr, "replay: %s does not exist\n", target.c_str());
      return 1;
    }
    for (const auto& file : files) {
      if (!replayFile(file)) return 1;
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  return 0;
}
