// Core values: element access in the game's 30 x 30 grid walk against raw indexing of the same
// storage, dimensioning that grid, and random draws.
#include <benchmark/benchmark.h>

#include "core/basic_array.h"
#include "core/random_numbers.h"

namespace kestrum {
namespace {

constexpr int kGrid = 30;

BasicArray& grid() {
  static BasicArray cells = [] {
    BasicArray a;
    dimension(a, kGrid, kGrid);
    return a;
  }();
  return cells;
}

// The baseline: the same storage, indexed with no checks at all.
void rawWalk(benchmark::State& state) {
  BasicArray& a = grid();
  double* cells = a.data;
  const int stride = a.stride2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cells);
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) cells[i + j * stride] += 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
BENCHMARK(rawWalk);

// The same walk kept scalar: the checks in elementAt stop the compiler from vectorising its
// loop, so this is the per-access baseline that elementAt is held to.
__attribute__((optimize("no-tree-vectorize"))) void rawScalarWalk(benchmark::State& state) {
  BasicArray& a = grid();
  double* cells = a.data;
  const int stride = a.stride2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cells);
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) cells[i + j * stride] += 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
BENCHMARK(rawScalarWalk);

void elementAtWalk(benchmark::State& state) {
  BasicArray& a = grid();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.data);
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) elementAt(a, i, j) += 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
BENCHMARK(elementAtWalk);

// Reads in a data-dependent order, as a random walk does: the next cell comes from the last.
void rawRandomReads(benchmark::State& state) {
  BasicArray& a = grid();
  const double* cells = a.data;
  const int stride = a.stride2;
  int i = 0, j = 0;
  for (auto _ : state) {
    for (int step = 0; step < kGrid * kGrid; ++step) {
      int v = static_cast<int>(cells[i + j * stride]);
      i = (i + 7 + v) % kGrid;
      j = (j + 13 + (v & 1)) % kGrid;
    }
    benchmark::DoNotOptimize(i);
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
BENCHMARK(rawRandomReads);

void elementAtRandomReads(benchmark::State& state) {
  const BasicArray& a = grid();
  int i = 0, j = 0;
  for (auto _ : state) {
    for (int step = 0; step < kGrid * kGrid; ++step) {
      int v = static_cast<int>(elementAt(a, i, j));
      i = (i + 7 + v) % kGrid;
      j = (j + 13 + (v & 1)) % kGrid;
    }
    benchmark::DoNotOptimize(i);
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
BENCHMARK(elementAtRandomReads);

void dimensionGrid(benchmark::State& state) {
  BasicArray a;
  for (auto _ : state) {
    dimension(a, kGrid, kGrid);
    benchmark::DoNotOptimize(a.data);
  }
}
BENCHMARK(dimensionGrid);

void randomIntegerDraws(benchmark::State& state) {
  seedRandom(12345);
  for (auto _ : state) benchmark::DoNotOptimize(randomInteger(29));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(randomIntegerDraws);

}  // namespace
}  // namespace kestrum
