// ISAAC: the mix, the generation pass, its published initialisation, and the runtime's seeding
// and draws on top of it. All state arithmetic is unsigned 32-bit and wraps.
// Needs: nothing but the C++ library.
#include "core/random_numbers.h"

#include <cmath>
#include <cstring>

namespace kestrum {

RandomState randomState{};

namespace {

constexpr uint32_t kGoldenRatio = 0x9e3779b9;

void fillGolden(uint32_t (&words)[8]) {
  for (uint32_t& word : words) word = kGoldenRatio;
}

// Adds source[i .. i + 7] word by word into the eight words, mixes, and stores them at
// memory[i .. i + 7], for every block of eight.
void mixBlocksInto(RandomState& state, const uint32_t* source, uint32_t (&words)[8]) {
  for (int i = 0; i < kRandomWords; i += 8) {
    for (int w = 0; w < 8; ++w) words[w] += source[i + w];
    mixWords(words);
    std::memcpy(&state.memory[i], words, sizeof(words));
  }
}

// ISAAC's initialisation; with addSeed, the runtime's extra first pass that adds the seed into
// word a before each block is mixed.
void initialise(RandomState& state, bool addSeed, uint32_t seed) {
  state.accA = state.accB = state.counter = 0;
  uint32_t words[8];
  fillGolden(words);
  if (addSeed) {
    for (int i = 0; i < kRandomWords; i += 8) {
      words[0] += seed;
      mixWords(words);
      std::memcpy(&state.memory[i], words, sizeof(words));
    }
  }
  for (int round = 0; round < 4; ++round) mixWords(words);
  // Each block reads its own eight words before it overwrites them, so the second pass can
  // read memory in place.
  mixBlocksInto(state, state.results, words);
  mixBlocksInto(state, state.memory, words);
  generateRandomPass(state);
  state.resultCount = kRandomWords;
}

}  // namespace

void mixWords(uint32_t (&w)[8]) {
  uint32_t a = w[0], b = w[1], c = w[2], d = w[3], e = w[4], f = w[5], g = w[6], h = w[7];
  a ^= b << 11;
  d += a;
  b += c;
  b ^= c >> 2;
  e += b;
  c += d;
  c ^= d << 8;
  f += c;
  d += e;
  d ^= e >> 16;
  g += d;
  e += f;
  e ^= f << 10;
  h += e;
  f += g;
  f ^= g >> 4;
  a += f;
  g += h;
  g ^= h << 8;
  b += g;
  h += a;
  h ^= a >> 9;
  c += h;
  a += b;
  w[0] = a;
  w[1] = b;
  w[2] = c;
  w[3] = d;
  w[4] = e;
  w[5] = f;
  w[6] = g;
  w[7] = h;
}

namespace {

// One step of the pass for word i, with a already shifted by that word's rule.
inline void generationStep(uint32_t* m, uint32_t* results, int i, uint32_t& a, uint32_t& b) {
  uint32_t x = m[i];
  a += m[(i + 128) & 255];
  uint32_t y = m[(x >> 2) & 255] + a + b;
  m[i] = y;
  b = m[(y >> 10) & 255] + x;
  results[i] = b;
}

}  // namespace

void generateRandomPass(RandomState& state) {
  uint32_t* m = state.memory;
  state.counter += 1;
  uint32_t b = state.accB + state.counter;
  uint32_t a = state.accA;
  // Four steps per round, one for each of the shift rules, so no step has to pick its rule.
  for (int i = 0; i < kRandomWords; i += 4) {
    a ^= a << 13;
    generationStep(m, state.results, i, a, b);
    a ^= a >> 6;
    generationStep(m, state.results, i + 1, a, b);
    a ^= a << 2;
    generationStep(m, state.results, i + 2, a, b);
    a ^= a >> 16;
    generationStep(m, state.results, i + 3, a, b);
  }
  state.accA = a;
  state.accB = b;
}

void initialiseIsaac(RandomState& state) { initialise(state, false, 0); }

void seedRandomState(RandomState& state, uint32_t seed) {
  // The seed array is the result array, all zero when start-up seeds. Clearing it here makes a
  // seed alone decide the sequence, also when a generator that has drawn is seeded again.
  std::memset(state.results, 0, sizeof(state.results));
  initialise(state, true, seed);
}

void seedRandom(uint32_t seed) { seedRandomState(randomState, seed); }

uint32_t drawRandom() {
  generateRandomPass(randomState);
  return randomState.results[0];
}

double randomInteger(double bound) {
  uint32_t r = drawRandom();
  // Truncation to 64 bits as the x86 conversion does it: out of range or NaN gives INT64_MIN,
  // whose low 32 bits are 0, so n is 1 and the result 0.
  int64_t whole = INT64_MIN;
  if (bound > -9223372036854775808.0 && bound < 9223372036854775808.0) {
    whole = static_cast<int64_t>(bound);
  }
  uint32_t n = static_cast<uint32_t>(static_cast<uint64_t>(whole)) + 1u;
  if (n == 0) return r;  // bound -1: the whole 32-bit range
  return r % n;
}

}  // namespace kestrum
