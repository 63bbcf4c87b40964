// Text speed: number text against a bare snprintf("%.10g") on the same values (the goal is
// within 2x), and building a text of up to 4 MB one character at a time (must stay linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/basic_string.h"
#include "core/number_text.h"

namespace {

// Fractions, large and tiny values: the forms that go through the full conversion.
std::vector<double> fractionalValues() {
  std::vector<double> values;
  double v = 0.123456789;
  for (int i = 0; i < 256; ++i) {
    values.push_back(v);
    v = v * -3.7 + 0.001;
    if (v > 1e200 || v < -1e200) v = 1.0 / 3;
  }
  return values;
}

// Whole numbers such as grid cells and scores: the common case in a game.
std::vector<double> integralValues() {
  std::vector<double> values;
  for (int i = 0; i < 256; ++i) values.push_back(static_cast<double>(i * 7919 - 100000));
  return values;
}

void BM_SnprintfG10(benchmark::State& state, std::vector<double> (*make)()) {
  std::vector<double> values = make();
  size_t i = 0;
  char buffer[32];
  for (auto _ : state) {
    int n = std::snprintf(buffer, sizeof buffer, "%.10g", values[i++ & 255]);
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(n);
  }
}

void BM_NumberToText(benchmark::State& state, std::vector<double> (*make)()) {
  std::vector<double> values = make();
  size_t i = 0;
  for (auto _ : state) {
    kestrum::BasicString text = kestrum::numberToText(values[i++ & 255]);
    benchmark::DoNotOptimize(text.text);
  }
}

BENCHMARK_CAPTURE(BM_SnprintfG10, fractional, fractionalValues);
BENCHMARK_CAPTURE(BM_NumberToText, fractional, fractionalValues);
BENCHMARK_CAPTURE(BM_SnprintfG10, integral, integralValues);
BENCHMARK_CAPTURE(BM_NumberToText, integral, integralValues);

// Run at 256 KB, 1 MB and 4 MB: a steady bytes-per-second rate shows the growth is linear.
void BM_AppendOneChar(benchmark::State& state) {
  const int64_t total = state.range(0);
  for (auto _ : state) {
    kestrum::BasicString text;
    for (int64_t i = 0; i < total; ++i) text.append("x");
    benchmark::DoNotOptimize(text.text);
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_AppendOneChar)
    ->Arg(1 << 18)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Unit(benchmark::kMillisecond);

// The same build into std::string, as a yardstick for what amortised growth costs.
void BM_StdStringAppendOneMegabyte(benchmark::State& state) {
  const int total = 1 << 20;
  for (auto _ : state) {
    std::string text;
    for (int i = 0; i < total; ++i) text.append("x");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_StdStringAppendOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
