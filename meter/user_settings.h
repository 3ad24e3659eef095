#pragma once
// The user screen's output settings: the 4-20 mA scale from the flows at 4 mA
// and 20 mA, the pulse-output factor and the pulse weight it stands for, and
// the live flow, current and volume figures. Plain arithmetic on values the
// screen has already converted to the right units.
#include <cstdint>
#include <optional>

namespace meter {

// Live variables (VariablesLues): the input frequency average and its
// standard deviation, singles.
namespace live {
inline constexpr int kFrequencyAverage = 36;
inline constexpr int kStandardDeviation = 40;
}  // namespace live

// The output scale x -> gain * x + offset that takes the flow at 4 mA (Q4) to
// the bottom of the calibration range (CMin) and the flow at 20 mA (Q20) to
// its top (CMax), all in the meter unit. Equal flows give gain 1, offset 0.
double DonneGain(double Q4, double Q20, double CMin, double CMax);
double DonneOffset(double Q4, double Q20, double CMin, double CMax);

// How the pulse-output factor is held before its rounding to a whole number:
// the user screen holds it in single precision, the calibration writer keeps
// the exact product. They differ above 2^24.
enum class FactorPrecision { Single, Double };

// The long stored at the pulse-output factor for a pulse weight `weight` in
// the meter unit's volume unit, with the time coefficient `timeCoef` of the
// meter unit and the calibration range Min..Max. 0 for a range of no width.
// Rounded halves to even. Nothing when the factor does not fit the long.
std::optional<std::int32_t> PulseOutputFactor(double weight, double timeCoef, double Min, double Max,
                                              FactorPrecision held = FactorPrecision::Single);

// Whether a whole number fits a parameter word: as a signed or as an
// unsigned 16-bit value.
bool FitsWord(double value);

// The pulse weight that a stored factor stands for: factor * ((Max - Min) /
// 1000) / timeCoef. Nothing when the time coefficient is 0.
std::optional<double> PulseWeightFromFactor(double factor, double timeCoef, double Min, double Max);

// The output value as the meter gives it: high byte, low byte, signed.
int OutputPoints(std::uint8_t high, std::uint8_t low);
// The output current in mA for output points; nothing for 0 (output off).
std::optional<double> OutputCurrent(int points);
// The flow for output points between the flows at 4 mA and 20 mA; nothing
// for a negative flow, which the screen shows as "0".
std::optional<double> FlowFromOutput(double flowAt4mA, double flowAt20mA, int points);
// The totalised volume in the meter unit's volume unit; nothing when the time
// coefficient is 0.
std::optional<double> VolumeFromTotaliser(double calibrationMin, double calibrationMax, double totaliser,
                                          double timeCoef);

}  // namespace meter
