#pragma once
// What the maintenance screen needs beyond the parameter map: the rest of the
// live-variables block, the read rules that keep a stored setting inside its
// working range, and whether a typed number fits the parameter field it goes
// to (a value that does not fit would reach the meter cut or wrapped).
#include <cstdint>
#include <optional>

namespace meter {

namespace live {
// Pulses counted in the last measurement window, byte.
inline constexpr int kPulseCount = 44;
// Which half of the calibration curve is in use: 0 the low segment, else the high.
inline constexpr int kCurveSegment = 45;
// The band whose standard-deviation threshold applies: 0, 1, 2 for bands 1 to 3.
inline constexpr int kBand = 46;
}  // namespace live

// The read rules of the maintenance screen's working values: a stored value
// outside the range reads as 0 (IIR filter, maximum output delta, delay) or,
// for the default output, a value above 1000 points reads as 1000.
inline constexpr int kIirFilterMax = 1000;
inline constexpr int kMaxOutputDeltaMax = 1000;
inline constexpr int kDefaultOutputMax = 1000;
inline constexpr int kDefaultOutputDelayMax = 3600;
int ZeroOutside(int value, int min, int max);

// Whether a number, rounded halves to even, fits a field of that type.
bool FitsByte(double value);     // 0..255
bool FitsInteger(double value);  // -32768..32767, the working values' 16-bit integers
bool FitsLong(double value);     // -2147483648..2147483647
bool FitsSingle(double value);   // finite and within the single's range
// Whether a current in mA, as a milliampere word with or without the 4 mA
// offset, fits the word without being cut to its nearest end.
bool FitsMilliamperes(double milliamperes, int ofs);
// The serial number's long: nothing when the rounded number is outside the
// 32-bit range (the meter holds it as two's complement).
std::optional<std::int32_t> SerialNumberFrom(double value);

}  // namespace meter
