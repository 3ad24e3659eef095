#pragma once
// LSB and MSB: the low and the high byte of a value taken as a 16-bit integer
// after rounding (halves to even). A value from -32768 to -1 gives the bytes of
// its two's complement; the bytes are those of the rounded value modulo 65536,
// so a value beyond the 16-bit range keeps its low 16 bits. NaN counts as 0.
#include <cstdint>

namespace meter {

std::uint8_t LSB(double value);
std::uint8_t MSB(double value);

}  // namespace meter
