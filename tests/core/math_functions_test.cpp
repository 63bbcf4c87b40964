// Degree trigonometry with the runtime's own factor, the clamps, and integer remainders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math_functions.h"

namespace kestrum {
namespace {

struct DegreeCase {
  const char* name;
  double (*function)(double);
  double argument;
  double expected;
};

// The factor 57.2957795 (not 180/pi) shows in the tenth digit: these are the values games get.
TEST(MathFunctionsTest, DegreeFunctionsUseTheRuntimeFactor) {
  const DegreeCase cases[] = {
      {"sinDeg 30", sinDeg, 30, 0.500000000103536},
      {"cosDeg 90", cosDeg, 90, -3.586592632296563e-10},
      {"tanDeg 45", tanDeg, 45, 1.0000000003586593},
      {"asinDeg 0.5", asinDeg, 0.5, 29.999999993150116},
      {"acosDeg 0.5", acosDeg, 0.5, 59.99999998630023},
      {"sinDeg 0", sinDeg, 0, 0},
  };
  for (const DegreeCase& c : cases) {
    EXPECT_NEAR(c.function(c.argument), c.expected, 1e-12) << c.name;
  }
  EXPECT_NEAR(atan2Deg(1, 1), 44.99999998972517, 1e-12);
  EXPECT_NEAR(atan2Deg(-1, -1), -134.99999996917552, 1e-12);
  EXPECT_GT(std::abs(sinDeg(30) - 0.5), 1e-10) << "the factor must not be 180/pi";
}

TEST(MathFunctionsTest, InverseFunctionsClampInsteadOfNaN) {
  const DegreeCase cases[] = {
      {"asinDeg 1", asinDeg, 1, 90},    {"asinDeg 1.5", asinDeg, 1.5, 90},
      {"asinDeg -1", asinDeg, -1, -90}, {"asinDeg -7", asinDeg, -7, -90},
      {"acosDeg 1", acosDeg, 1, 0},     {"acosDeg 3", acosDeg, 3, 0},
      {"acosDeg -1", acosDeg, -1, 180}, {"acosDeg -2", acosDeg, -2, 180},
  };
  for (const DegreeCase& c : cases) EXPECT_EQ(c.function(c.argument), c.expected) << c.name;
}

TEST(MathFunctionsTest, PowersRootsAndAbsolute) {
  EXPECT_EQ(power(2, 10), 1024);
  EXPECT_EQ(power(9, 0.5), 3);
  EXPECT_EQ(squareRoot(16), 4);
  EXPECT_TRUE(std::isnan(squareRoot(-1)));
  EXPECT_EQ(absolute(-2.5), 2.5);
  EXPECT_EQ(absolute(3), 3);
}

TEST(MathFunctionsTest, RemainderTruncatesAndKeepsTheDividendSign) {
  const double big = 1e12;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a, b, expected;
  } cases[] = {
      {7, 3, 1},
      {-7, 3, -1},
      {7, -3, 1},
      {-7, -3, -1},
      {7.9, 2.5, 1},  // 7 modulo 2
      {5, 0, 0},
      {5, 0.5, 0},  // divisor truncates to 0
      {5, -0.9, 0},
      {-2147483648.0, -1, 0},  // the one quotient that overflows 32 bits
      {123, -1, 0},
      {2147483647.0, 2147483647.0, 0},
      // Outside 32 bits a value converts to -2147483648, as the x86 conversion does.
      {big, 7, -2},
      {7, big, 7},
      {nan, 7, -2},
      {7, nan, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(remainder(c.a, c.b), c.expected) << c.a << " modulo " << c.b;
  }
}

}  // namespace
}  // namespace kestrum
