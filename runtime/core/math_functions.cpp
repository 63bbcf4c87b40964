// Numeric functions in degrees and integers, over <cmath>.
// Needs: nothing but the C++ library.
#include "core/math_functions.h"

#include <cmath>
#include <cstdint>

namespace kestrum {

namespace {

// Truncation toward zero as the x86 conversion does it: a value outside the 32-bit range, or a
// NaN, becomes INT32_MIN. Game programs computed with that conversion, so remainders of huge
// values come out as they always did, and no out-of-range cast is left undefined.
int32_t truncateLikeX86(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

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
