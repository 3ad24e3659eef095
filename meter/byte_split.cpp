#include "meter/byte_split.h"

#include <cmath>

#include "meter/rounding.h"

namespace meter {

namespace {
// The rounded value modulo 65536: for -65536..65535 these are exactly the bytes
// that the meter's split algorithm gives, and beyond that the low 16 bits
// rather than a byte that does not fit.
std::uint16_t Low16(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::fmod(RoundHalfEven(value), 65536.0);
  return static_cast<std::uint16_t>(static_cast<std::int32_t>(r < 0 ? r + 65536.0 : r));
}
}  // namespace

std::uint8_t LSB(double value) {
  return static_cast<std::uint8_t>(Low16(value) & 0xFF);
}
std::uint8_t MSB(double value) {
  return static_cast<std::uint8_t>(Low16(value) >> 8);
}

}  // namespace meter
