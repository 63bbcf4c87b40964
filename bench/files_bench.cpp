// File benchmarks: a channel's readLine over a 50 MB text file beside std::getline on the same
// file; opening a 10,000-entry key-value file and reading every key; listing a folder of 10,000
// files. The fixtures are made once in a temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/basic_array.h"
#include "core/basic_string.h"
#include "files/directory_listing.h"
#include "files/file_channels.h"
#include "files/files_commands.h"
#include "files/key_value_store.h"
#include "files/line_file.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrum;

// Builds every file the benchmarks read, once, in a temporary folder named after the process id,
// so two runs at the same time do not share fixtures.
struct Fixtures {
  fs::path folder =
      fs::temp_directory_path() / ("kestrum-files-bench-" + std::to_string(::getpid()));
  fs::path textFile = folder / "big.txt";
  size_t textLines = 0;
  Fixtures() {
    fs::create_directories(folder / "listing");
    std::ofstream out(textFile, std::ios::binary);
    std::string line;
    // Writes whole CRLF-terminated lines until at least 50 MiB have gone out; the size is added
    // after each line is written, so the file can end up to one line past 50 MiB, and textLines
    // counts exactly the lines written.
    for (size_t bytes = 0; bytes < 50u * 1024 * 1024; bytes += line.size()) {
      line = "line " + std::to_string(textLines) + " of the text, with some words after it\r\n";
      out << line;
      ++textLines;
    }
    for (int i = 0; i < 10000; ++i)
      std::ofstream(folder / "listing" / ("file" + std::to_string(i) + ".txt"));
    // Both key-value files hold 10,000 entries: one section of 10,000 keys, or 100 sections of 100
    // keys.
    writeKeyValueFile("one-section.ini", 1, 10000);
    writeKeyValueFile("many-sections.ini", 100, 100);
  }
  // Runs at program exit along with the static below; the error_code overload keeps a failed
  // removal from throwing out of the destructor.
  ~Fixtures() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void writeKeyValueFile(const char* name, int sections, int keys) {
    std::ofstream out(folder / name, std::ios::binary);
    for (int s = 0; s < sections; ++s) {
      out << "[Section" << s << "]\r\n";
      for (int k = 0; k < keys; ++k) out << "Key" << k << "=value " << s << " " << k << "\r\n";
    }
  }
};

// The first call builds the fixtures, and every benchmark makes that call before its timed loop,
// so the 50 MiB write is never timed.
Fixtures& fixtures() {
  static Fixtures made;
  return made;
}

void BM_ChannelReadLine50MB(benchmark::State& state) {
  Fixtures& f = fixtures();
  BasicString path(f.textFile.c_str());
  BasicString line;
  for (auto _ : state) {
    openChannel(0, path, 1);
    // Reads exactly the number of lines written, so no call goes past the end; the channel is
    // reopened each iteration, so opening and closing are timed too.
    for (size_t i = 0; i < f.textLines; ++i) readLine(0, line);
    closeChannel(0);
    benchmark::DoNotOptimize(line.length);
  }
  // Uses the nominal 50 MiB rather than the file's exact size, the same figure the getline
  // benchmark reports, so the two rates compare.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 50 * 1024 * 1024);
}
BENCHMARK(BM_ChannelReadLine50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StdGetline50MB(benchmark::State& state) {
  Fixtures& f = fixtures();
  std::string line;
  for (auto _ : state) {
    // Opened in binary mode, getline leaves each line's trailing carriage return in place.
    std::ifstream in(f.textFile, std::ios::binary);
    while (std::getline(in, line)) benchmark::DoNotOptimize(line.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 50 * 1024 * 1024);
}
BENCHMARK(BM_StdGetline50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void readEveryKey(benchmark::State& state, const char* file, int sections, int keys) {
  Fixtures& f = fixtures();
  // openKeyValueFile gets a bare file name, so the working directory is switched to the fixture
  // folder; this changes it for the whole process.
  fs::current_path(f.folder);
  for (auto _ : state) {
    openKeyValueFile(file);
    for (int s = 0; s < sections; ++s) {
      BasicString section(("Section" + std::to_string(s)).c_str());
      for (int k = 0; k < keys; ++k) {
        BasicString key(("key" + std::to_string(k)).c_str());
        benchmark::DoNotOptimize(readKeyValue(section, key).length);
      }
    }
  }
  // Each iteration looks up every section and key once, 1 x 10,000 or 100 x 100, so 10,000 lookups
  // either way.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * sections * keys);
}

void BM_KeyValue10000InOneSection(benchmark::State& state) {
  readEveryKey(state, "one-section.ini", 1, 10000);
}
BENCHMARK(BM_KeyValue10000InOneSection)->Unit(benchmark::kMillisecond);

void BM_KeyValue10000In100Sections(benchmark::State& state) {
  readEveryKey(state, "many-sections.ini", 100, 100);
}
BENCHMARK(BM_KeyValue10000In100Sections)->Unit(benchmark::kMillisecond);

void BM_ListDirectory10000Files(benchmark::State& state) {
  fs::current_path(fixtures().folder / "listing");
  BasicStringArray names;
  for (auto _ : state) benchmark::DoNotOptimize(listDirectory("*.TXT", names));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_ListDirectory10000Files)->Unit(benchmark::kMillisecond);

// One crash-safe write-back of a 256-line file (temporary file, flush to disk, rename), which
// a game pays each time it switches line files after writing one.
void BM_LineFileWriteBack256Lines(benchmark::State& state) {
  fs::current_path(fixtures().folder);
  BasicString line(std::string(60, 'w').c_str());
  BasicString saved("saved.txt");
  BasicString other("other.txt");
  // Passed to every write of a pass and bumped after it, so no two passes pass the same value.
  int generation = 0;
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i) writeFileLineNumber(saved, i, generation);
    readFileLine(other, 0);  // loading another name writes saved.txt back
    ++generation;
  }
}
BENCHMARK(BM_LineFileWriteBack256Lines)->Unit(benchmark::kMillisecond);

}  // namespace
