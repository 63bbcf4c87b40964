// The variables of a run: KESTRUM_SEED is read only when it is a whole 32-bit number.
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrum::platform {
namespace {

TEST(Environment, SeedIsAWhole32BitNumber) {
  struct Case {
    const char* text;
    bool accepted;
    uint32_t seed;
  };
  const Case cases[] = {
      {"0", true, 0},           {"12345", true, 12345}, {"4294967295", true, 4294967295u},
      {"4294967296", false, 0}, {"-1", false, 0},       {"", false, 0},
      {"12abc", false, 0},      {" 7", false, 0},       {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    setenv("KESTRUM_SEED", c.text, 1);
    uint32_t seed = 77;
    EXPECT_EQ(seedFromEnvironment(&seed), c.accepted) << "\"" << c.text << "\"";
    if (c.accepted) {
      EXPECT_EQ(seed, c.seed) << c.text;
    }
  }
  unsetenv("KESTRUM_SEED");
  uint32_t seed = 0;
  EXPECT_FALSE(seedFromEnvironment(&seed));
}

}  // namespace
}  // namespace kestrum::platform
