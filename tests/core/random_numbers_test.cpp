// The generator: ISAAC's published test vector, the runtime's seeding and the draw bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "core/random_numbers.h"

namespace kestrum {
namespace {

// ISAAC's published test program: all-zero seed array, initialisation (which already runs one
// pass), then one more pass, printing results in index order. Its output starts with these.
TEST(RandomNumbersTest, GenerationMatchesPublishedIsaacVector) {
  static RandomState state{};
  initialiseIsaac(state);
  generateRandomPass(state);
  const uint32_t expected[] = {0xf650e4c8, 0xe448e96d, 0x98db2fb4, 0xf5fad54f,
                               0x433f1afb, 0xedec154a, 0xd8370487, 0x46ca4f9a};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(state.results[i], expected[i]) << "word " << i;
  EXPECT_EQ(state.resultCount, 256u);
}

std::vector<double> drawSequence(uint32_t seed, double bound, int count) {
  seedRandom(seed);
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(randomInteger(bound));
  return values;
}

TEST(RandomNumbersTest, FixedSeedRepeatsItsSequenceWithinBound) {
  std::vector<double> first = drawSequence(20261212, 29, 200);
  // Drawing in between must not change what the same seed gives afterwards.
  drawSequence(7, 29, 5);
  EXPECT_EQ(drawSequence(20261212, 29, 200), first);
  std::set<double> seen(first.begin(), first.end());
  EXPECT_GE(*seen.begin(), 0);
  EXPECT_LE(*seen.rbegin(), 29);
  EXPECT_GT(seen.size(), 20u) << "200 draws over 30 values should reach most of them";
  for (double v : first) EXPECT_EQ(v, static_cast<int>(v)) << "whole numbers only";
  EXPECT_NE(drawSequence(20261213, 29, 200), first) << "the seed must matter";
}

// The sequence a seed gives is what a recorded game run depends on; check the runtime's seeding
// (the extra seed pass before ISAAC's initialisation) so a change to it cannot go unnoticed.
TEST(RandomNumbersTest, SeedingAddsTheSeedPassThenDiscardsOnePass) {
  seedRandom(0);
  static RandomState standard{};
  initialiseIsaac(standard);
  EXPECT_NE(randomState.results[0], standard.results[0]) << "the seed pass is not skipped";
  EXPECT_EQ(randomState.resultCount, 256u);
  EXPECT_EQ(randomState.counter, 1u) << "seeding ends with exactly one discarded pass";
}

TEST(RandomNumbersTest, DrawUsesOneFullPassAndItsFirstWord) {
  seedRandom(99);
  RandomState copy = randomState;
  uint32_t drawn = drawRandom();
  generateRandomPass(copy);
  EXPECT_EQ(drawn, copy.results[0]);
  EXPECT_EQ(randomState.counter, copy.counter);
}

TEST(RandomNumbersTest, BoundsAreTruncatedAndNeverDivideByZero) {
  seedRandom(1234);
  std::set<double> zeroBound, smallBound;
  for (int i = 0; i < 300; ++i) {
    zeroBound.insert(randomInteger(0));
    smallBound.insert(randomInteger(2.9));
  }
  EXPECT_EQ(zeroBound, std::set<double>{0});
  EXPECT_EQ(smallBound, (std::set<double>{0, 1, 2}));

  // -1 leaves no range of its own: the draw itself comes back, as with a modulus of 2^32.
  RandomState copy = randomState;
  generateRandomPass(copy);
  EXPECT_EQ(randomInteger(-1), static_cast<double>(copy.results[0]));

  // Other negative bounds read as 2^32 + bound; values beyond 64 bits and NaN give 0.
  for (int i = 0; i < 50; ++i) EXPECT_LE(randomInteger(-2), 4294967294.0);
  EXPECT_EQ(randomInteger(1e300), 0);
  EXPECT_EQ(randomInteger(-1e300), 0);
  EXPECT_EQ(randomInteger(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace kestrum
