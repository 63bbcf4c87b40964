// Model benchmarks over a 10-frame animated grid of 100,000 and 200,000 triangles (twice the
// triangles should cost at most 2.2 times the time): loading and building it from a .ddd file,
// importing it from its DDDA text, and smooth normals over all its frames. The yardstick reads
// the .ddd file and writes as many 88-byte vertex records as building it makes.
// The files are made once in a temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "models/ddd_format.h"
#include "models/ddda_writer.h"
#include "models/imported_model.h"
#include "models/mesh_normals.h"
#include "models/model_slots.h"
#include "platform/file_access.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrum;

// Frame count shared by the grid builder, the benchmarks that touch the last frame (kFrames - 1)
// and the yardstick's record count.
constexpr int kFrames = 10;

// A grid of side n quads, each quad two triangle faces, every frame a different wave.
ImportedModel animatedGrid(int n) {
  // The grid has (n + 1)² vertices, numbered row by row in i, and each quad gives two triangles,
  // so a side of n makes 2n² faces.
  ImportedModel model;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      // U runs from 0 to 1 along i, and V from 0 down to -1 along j.
      model.texU.push_back(static_cast<float>(i) / n);
      model.texV.push_back(-static_cast<float>(j) / n);
    }
  }
  // Maps grid coordinates to the shared vertex numbering: with n = 2, vertex(1, 2) = 1 * 3 + 2 =
  // 5.
  auto vertex = [n](int i, int j) { return i * (n + 1) + j; };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int corners[2][3] = {{vertex(i, j), vertex(i, j + 1), vertex(i + 1, j)},
                                 {vertex(i + 1, j), vertex(i, j + 1), vertex(i + 1, j + 1)}};
      for (const auto& triangle : corners) {
        ImportedFace face;
        // The colour wraps as uint8_t once i or j reaches 32, because 32 * 8 = 256.
        face.red = static_cast<uint8_t>(i * 8);
        face.green = static_cast<uint8_t>(j * 8);
        // The face's corners start at the current end of model.corners and are appended right
        // after, so each face's three corners are contiguous.
        face.firstCorner = static_cast<uint32_t>(model.corners.size());
        face.cornerCount = 3;
        // Both members of each corner take the same grid index c.
        for (int c : triangle) model.corners.push_back({c, c});
        model.faces.push_back(face);
      }
    }
  }
  for (int f = 0; f < kFrames; ++f) {
    // Each frame is its own vertex list, in the same i-then-j order as texU and texV.
    std::vector<ImportedVertex>& vertices = model.frames.emplace_back();
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; j <= n; ++j) {
        ImportedVertex& v = vertices.emplace_back();
        v.position[0] = static_cast<float>(i);
        // The wave's phase moves by 0.3 per frame, so every frame has different heights.
        v.position[1] = std::sin(0.1f * i + 0.3f * f) * std::cos(0.07f * j);
        v.position[2] = static_cast<float>(j);
        // Every normal starts pointing straight up along Y.
        v.normal[1] = 1;
      }
    }
  }
  return model;
}

struct ModelFiles {
  fs::path ddd;
  fs::path text;
};

struct Fixtures {
  // The process id in the name keeps two runs that happen at the same time out of each other's
  // folder.
  fs::path folder =
      fs::temp_directory_path() / ("kestrum-models-bench-" + std::to_string(::getpid()));
  std::map<int, ModelFiles> byTriangles;
  Fixtures() { fs::create_directories(folder); }
  ~Fixtures() {
    // The error_code overload stops remove_all from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // The files for a triangle count are built on the first request and cached, so building them
  // never falls inside a timed loop.
  const ModelFiles& files(int triangles) {
    auto found = byTriangles.find(triangles);
    if (found != byTriangles.end()) return found->second;
    // Side = round(sqrt(triangles / 2)). For 100000 that gives sqrt(50000) ≈ 223.6, rounded to
    // 224, or 100352 triangles. For 200000 it gives 316, or 199712 triangles.
    int side = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
    ImportedModel model = animatedGrid(side);
    MeshObjectX mesh;
    packImportedModel(mesh, model);
    ModelFiles made{folder / (std::to_string(triangles) + ".ddd"),
                    folder / (std::to_string(triangles) + ".txt")};
    std::vector<uint8_t> bytes = encodeDdd(mesh);
    std::ofstream(made.ddd, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::ofstream(made.text, std::ios::binary) << writeDddaText(model);
    // std::map keeps references valid when other entries are added, so callers can hold the
    // returned reference.
    return byTriangles.emplace(triangles, made).first->second;
  }
};

Fixtures& fixtures() {
  // Made on the first benchmark's call and destroyed at exit, and its destructor then removes the
  // folder.
  static Fixtures made;
  return made;
}

void reportSize(benchmark::State& state, const fs::path& file) {
  state.counters["triangles"] = static_cast<double>(state.range(0));
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

void BM_LoadAndBuildDdd(benchmark::State& state) {
  const ModelFiles& files = fixtures().files(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Each iteration loads again into slot 0. If loading fails, the run is marked as an error.
    if (!loadSlot(files.ddd.c_str(), 0)) state.SkipWithError("not loaded");
    // Reading the last frame's triangle data keeps the loaded result in use.
    benchmark::DoNotOptimize(modelSlot(0).parts[0].frames[kFrames - 1].triangles.data());
  }
  // Empties slot 0 before the next benchmark uses it.
  clearSlot(0);
  reportSize(state, files.ddd);
}

void BM_ImportDddaText(benchmark::State& state) {
  const ModelFiles& files = fixtures().files(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!loadSlot(files.text.c_str(), 0)) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(modelSlot(0).parts[0].frames[kFrames - 1].triangles.data());
  }
  clearSlot(0);
  reportSize(state, files.text);
}

void BM_SmoothNormals(benchmark::State& state) {
  const ModelFiles& files = fixtures().files(static_cast<int>(state.range(0)));
  // Loaded once, outside the timing, so only computeNormals is measured.
  loadSlot(files.ddd.c_str(), 0);
  MeshObjectX& part = modelSlot(0).parts[0];
  for (auto _ : state) {
    // Cleared before every call, so each iteration starts from the same state.
    part.normalsValid = 0;
    if (!computeNormals(part, true, true, false)) state.SkipWithError("nothing computed");
  }
  clearSlot(0);
  reportSize(state, files.ddd);
}

// The yardstick: the file read whole and as many vertex records written as building makes.
void BM_ReadFileAndWriteRecords(benchmark::State& state) {
  const ModelFiles& files = fixtures().files(static_cast<int>(state.range(0)));
  // One record per corner per frame: for 100000 this is 100000 * 3 * 10 = 3,000,000 records,
  // 300,000 per frame.
  size_t records = static_cast<size_t>(state.range(0)) * 3 * kFrames;
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    platform::readWholeFile(files.ddd.c_str(), bytes);
    std::vector<std::vector<MeshVertex>> lists(kFrames);
    for (auto& list : lists) {
      list.reserve(records / kFrames);
      for (size_t i = 0; i < records / kFrames; ++i) {
        MeshVertex& v = list.emplace_back();
        // The file's bytes are read cyclically, so the yardstick's write loop depends on data read
        // from the file.
        v.position[0] = bytes[i % bytes.size()];
      }
    }
    benchmark::DoNotOptimize(lists.back().data());
  }
  reportSize(state, files.ddd);
}

// Appended to each BENCHMARK: both sizes, milliseconds, and at least 2 s of runs.
#define MODEL_SIZES ->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(2.0)

BENCHMARK(BM_ReadFileAndWriteRecords) MODEL_SIZES;
BENCHMARK(BM_LoadAndBuildDdd) MODEL_SIZES;
BENCHMARK(BM_ImportDddaText) MODEL_SIZES;
BENCHMARK(BM_SmoothNormals) MODEL_SIZES;

}  // namespace
