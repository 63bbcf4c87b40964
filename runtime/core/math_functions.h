// The dialect's numeric functions: trigonometry in degrees, powers, roots, absolute value and
// integer remainder. Arguments and results are doubles.
// Surprising: degrees convert with the factor 57.2957795, not 180/pi, so sinDeg(30) is
// 0.500000000103536. Games were tuned against exactly these values; keep the factor.
#pragma once

namespace kestrum {

inline constexpr double kDegreesPerRadian = 57.2957795;

double sinDeg(double degrees);
double cosDeg(double degrees);
double tanDeg(double degrees);
double atan2Deg(double y, double x);
// Clamped: 90 for x >= 1, -90 for x <= -1, never a NaN from a slightly large argument.
double asinDeg(double x);
// Clamped: 0 for x >= 1, 180 for x <= -1.
double acosDeg(double x);
double power(double base, double exponent);
// A NaN for negative x.
double squareRoot(double x);
double absolute(double x);
// Both operands truncated toward zero to 32-bit integers; the result takes the dividend's sign
// (-7, 3 gives -1). 0 when the divisor truncates to 0.
double remainder(double dividend, double divisor);

}  // namespace kestrum
