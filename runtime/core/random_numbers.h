// The random-number generator: the published ISAAC generator (256-word state) with the
// runtime's own seeding and draw rule, which together decide the sequence a seed gives.
// Needs: nothing but the C++ library. One global state, drawn from the game's thread only.
// Surprising: every draw runs a whole 256-step generation pass and uses only its first word.
#pragma once

#include <cstdint>

namespace kestrum {

inline constexpr int kRandomWords = 256;

struct RandomState {
  uint32_t results[kRandomWords];  // ISAAC's result array
  uint32_t memory[kRandomWords];   // ISAAC's internal state
  uint32_t accA;                   // accumulator a
  uint32_t accB;                   // accumulator b, the last result
  uint32_t counter;                // counter c
  uint32_t resultCount;            // 256 after seeding; the draw does not read it
};

// The program's one generator, zero until start-up seeds it.
extern RandomState randomState;

// ISAAC's mix of eight words a..h, in place.
void mixWords(uint32_t (&words)[8]);

// One generation pass: 256 new words in results, memory and the accumulators advanced.
void generateRandomPass(RandomState& state);

// ISAAC's own initialisation with the state's results as the seed array, then one generation
// pass. Kept beside the runtime's seeding so the mixing can be checked against ISAAC's
// published test vector.
void initialiseIsaac(RandomState& state);

// The runtime's seeding: ISAAC's initialisation from an all-zero seed array, with a first
// pass that adds seed into every block, then one discarded pass.
void seedRandomState(RandomState& state, uint32_t seed);

// seedRandomState on the global generator; start-up calls it once with the clock.
void seedRandom(uint32_t seed);

// Runs one generation pass of the global generator and returns its first result word.
uint32_t drawRandom();

// A whole number from 0 to bound inclusive (bound truncated toward zero): the next draw modulo
// bound + 1. A bound of -1 has no range of its own; it gives the draw itself, as if the modulus
// were 2^32, in line with how other negative bounds read as 2^32 + bound.
double randomInteger(double bound);

}  // namespace kestrum
