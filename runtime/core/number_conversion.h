// Turning the game's doubles into 32-bit integers without undefined conversions. Two rules,
// both truncating toward zero:
// - saturateToInt32: counts, sizes, slots and positions; NaN is 0, values past the 32-bit range
//   stop at its ends, so a wild argument selects an end rather than something undefined.
// - truncateLikeX86: where the game's home system's result is kept (remainders, byte formats,
//   break numbers); NaN and values past the range become the "integer indefinite" INT32_MIN.
#pragma once

#include <cmath>
#include <cstdint>

namespace kestrum {

inline int32_t saturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

inline int32_t truncateLikeX86(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace kestrum
