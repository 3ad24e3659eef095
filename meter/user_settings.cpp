/*
 * Converts linearly between flows, the calibration range and the figures that are stored or shown.
 * Each function works on its arguments alone, so there is no state and no call order. Divisors
 * taken from the arguments are compared with zero before the division.
 */
#include "meter/user_settings.h"

#include <cmath>
#include <limits>

#include "meter/rounding.h"

namespace meter {

double DonneGain(double Q4, double Q20, double CMin, double CMax) {
  if (Q20 - Q4 == 0) return 1;
  return (CMax - CMin) / (Q20 - Q4);
}

double DonneOffset(double Q4, double Q20, double CMin, double CMax) {
  if (Q20 - Q4 == 0) return 0;
  // Fixes the line at its upper end: flows 10 and 60 on a range of 0 to 100 give gain 2 and offset
  // 100 - 2 * 60 = -20, so 10 maps to 0.
  return CMax - DonneGain(Q4, Q20, CMin, CMax) * Q20;
}

std::optional<std::int32_t> PulseOutputFactor(double weight, double timeCoef, double Min, double Max,
                                              FactorPrecision held) {
  if (Max - Min == 0) return 0;
  double factor = 1000 / (Max - Min) * weight * timeCoef;
  if (held == FactorPrecision::Single) factor = static_cast<double>(static_cast<float>(factor));
  const double rounded = RoundHalfEven(factor);
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  // Must come before the cast, which is undefined for a value outside the long. NaN would pass
  // both comparisons, hence the separate finite test.
  if (!std::isfinite(rounded) || rounded < kLow || rounded > kHigh) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

bool FitsWord(double value) {
  return value >= -32768 && value <= 65535;
}

std::optional<double> PulseWeightFromFactor(double factor, double timeCoef, double Min, double Max) {
  if (timeCoef == 0) return std::nullopt;
  // Inverts PulseOutputFactor apart from its rounding: range 100, weight 2 and coefficient 3600
  // store 72000, and 72000 * 0.1 / 3600 is 2 again.
  return factor * ((Max - Min) / 1000) / timeCoef;
}

int OutputPoints(std::uint8_t high, std::uint8_t low) {
  const int raw = high * 256 + low;
  // Two's complement by hand: bytes 0xFF and 0xFE make 65534, which becomes -2.
  return raw > 32767 ? raw - 65536 : raw;
}

std::optional<double> OutputCurrent(int points) {
  if (points == 0) return std::nullopt;
  return 16.0 / 1000 * points + 4;
}

std::optional<double> FlowFromOutput(double flowAt4mA, double flowAt20mA, int points) {
  const double flow = (flowAt20mA - flowAt4mA) / 1000 * points;
  if (flow < 0) return std::nullopt;
  return flow;
}

std::optional<double> VolumeFromTotaliser(double calibrationMin, double calibrationMax, double totaliser,
                                          double timeCoef) {
  if (timeCoef == 0) return std::nullopt;
  return (calibrationMax - calibrationMin) / 1000 * totaliser / timeCoef;
}

}  // namespace meter
