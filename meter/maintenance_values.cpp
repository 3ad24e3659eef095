/*
 * Tests whether a number can be stored in a field of a given type. Whole-number types are judged
 * on the rounded value, since that is what gets written; singles are judged unrounded.
 */
#include "meter/maintenance_values.h"

#include <cmath>
#include <limits>

#include "meter/rounding.h"

namespace meter {
namespace {

// 255.4 rounds to 255 and fits a byte, 255.5 rounds to 256 and does not. NaN and infinity never
// fit.
bool RoundedWithin(double value, double min, double max) {
  if (!std::isfinite(value)) return false;
  const double rounded = RoundHalfEven(value);
  return rounded >= min && rounded <= max;
}

}  // namespace

int ZeroOutside(int value, int min, int max) {
  return value < min || value > max ? 0 : value;
}

bool FitsByte(double value) {
  return RoundedWithin(value, 0, 255);
}
bool FitsInteger(double value) {
  return RoundedWithin(value, -32768, 32767);
}
bool FitsLong(double value) {
  return RoundedWithin(value, -2147483648.0, 2147483647.0);
}

bool FitsSingle(double value) {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool FitsMilliamperes(double milliamperes, int ofs) {
  // One point is 16/1000 mA; with the offset, 4 mA is 0 points.
  const double points = milliamperes * 1000.0 / 16.0 - (ofs != 0 ? 250.0 : 0.0);
  // With the offset, 20 mA gives 1250 - 250 = 1000 points.
  return FitsInteger(points);
}

std::optional<std::int32_t> SerialNumberFrom(double value) {
  // Must come before the cast, which is undefined for a value outside the 32-bit range.
  if (!FitsLong(value)) return std::nullopt;
  return static_cast<std::int32_t>(RoundHalfEven(value));
}

}  // namespace meter
