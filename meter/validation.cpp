#include "meter/validation.h"

#include <array>

#include "config/message_keys.h"
#include "meter/number_text.h"

namespace meter {

namespace {

std::string Lookup(const MessageLookup& lookup, const char* key) {
  return lookup ? lookup(kLanguage, key, "") : key;
}

constexpr double kCalibrationFlowLimit = 1000000;

constexpr std::array kMaintenance{
    ValueRange{"Text1_4", 1, 100},    // std-dev threshold, band 1
    ValueRange{"Text1_5", 1, 1000},   // IIR filter
    ValueRange{"Text1_10", 0, 20},    // maximum output delta (mA)
    ValueRange{"Text1_11", 3, 1000},  // minimum input frequency (Hz)
    ValueRange{"Text1_12", 0, 3600},  // delay before the default output (s)
    ValueRange{"Text1_13", 1, 20},    // pulse numbers, bands 1, 2, 3, 4, 0
    ValueRange{"Text1_14", 1, 20},
    ValueRange{"Text1_15", 1, 20},
    ValueRange{"Text1_23", 1, 20},
    ValueRange{"Text1_24", 1, 20},
    ValueRange{"Text1_19", 0, 2000},  // cut-off frequency (Hz)
    ValueRange{"Text1_20", 3, 20},    // default output (mA)
    ValueRange{"Text1_21", 0, 1000},  // low-pass filter factor
    ValueRange{"CoupureTresBasse", 0, 255},
    ValueRange{"CoupureBasse", 0, 255},
    ValueRange{"CoupureHaute", 0, 255},
    ValueRange{"MinCalibration", 0, kCalibrationFlowLimit},
    ValueRange{"MaxCalibration", 0, kCalibrationFlowLimit},
    ValueRange{"ValeurCalibration_0", 0, kCalibrationFlowLimit},
    ValueRange{"ValeurCalibration_1", 0, kCalibrationFlowLimit},
    ValueRange{"ValeurCalibration_2", 0, kCalibrationFlowLimit},
    ValueRange{"ValeurHz_0", 1, 2000},
    ValueRange{"ValeurHz_1", 1, 2000},
    ValueRange{"ValeurHz_2", 1, 2000},
};

constexpr std::array kUser{
    ValueRange{"LocalCoef", -1000, 1000},
    ValueRange{"ZeroAdjustOffset", -20, 20},
    ValueRange{"MinCalibration", -kCalibrationFlowLimit, kCalibrationFlowLimit},
    ValueRange{"MaxCalibration", -kCalibrationFlowLimit, kCalibrationFlowLimit},
    ValueRange{"VolumePulseWidth", 1, 500, true},
    ValueRange{"VolumeWeight", 0, 1000000000, true},
};

}  // namespace

Verdict ControleValeur(const std::string& text, double Min, double Max, const MessageLookup& lookup,
                       char decimalSeparator) {
  const auto value = ParseNumber(text, decimalSeparator);
  if (!value) return {false, Lookup(lookup, config::keys::kValueMustBeNumeric)};
  if (*value < Min || *value > Max) {
    // The keys carry their own blanks, so the English text has two spaces
    // around each limit: "Value Must be between  1  and  100".
    return {false, Lookup(lookup, config::keys::kValueMustBeBetween) + " " +
                       FormatGeneral(Min, decimalSeparator) + " " + Lookup(lookup, config::keys::kAnd) + " " +
                       FormatGeneral(Max, decimalSeparator)};
  }
  return {true, {}};
}

std::span<const ValueRange> MaintenanceRanges() {
  return kMaintenance;
}
std::span<const ValueRange> UserRanges() {
  return kUser;
}

std::optional<ValueRange> FindRange(std::span<const ValueRange> table, std::string_view field) {
  for (const auto& range : table)
    if (range.field == field) return range;
  return std::nullopt;
}

}  // namespace meter
