// Numeric functions in degrees and integers, over <cmath>.
// Needs: nothing but the C++ library.
#include "core/math_functions.h"

#include <cmath>
#include <cstdint>

#include "core/number_conversion.h"

namespace kestrum {

namespace {}  // namespace

double sinDeg(double degrees) { return std::sin(degrees / kDegreesPerRadian); }

double cosDeg(double degrees) { return std::cos(degrees / kDegreesPerRadian); }

double tanDeg(double degrees) { return std::tan(degrees / kDegreesPerRadian); }

double atan2Deg(double y, double x) { return std::atan2(y, x) * kDegreesPerRadian; }

double asinDeg(double x) {
  if (x >= 1) return 90;
  if (x <= -1) return -90;
  return std::asin(x) * kDegreesPerRadian;
}

double acosDeg(double x) {
  if (x >= 1) return 0;
  if (x <= -1) return 180;
  return std::acos(x) * kDegreesPerRadian;
}

double power(double base, double exponent) { return std::pow(base, exponent); }

double squareRoot(double x) { return std::sqrt(x); }

double absolute(double x) { return x >= 0 ? x : -x; }

double remainder(double dividend, double divisor) {
  int32_t b = truncateLikeX86(divisor);
  if (b == 0) return 0;
  int32_t a = truncateLikeX86(dividend);
  // INT32_MIN % -1 overflows (and traps on x86); every value modulo -1 is 0.
  if (b == -1) return 0;
  return a % b;
}

}  // namespace kestrum
