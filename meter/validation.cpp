/*
 * Judges typed text against a range and words the refusal, and holds the ranges of the user
 * screen. ControleValeur parses first and compares only a real number, fetching its words through
 * Lookup. UserRanges and FindRange supply limits but do not run the check themselves.
 */
#include "meter/validation.h"

#include <array>

#include "config/message_keys.h"
#include "meter/number_text.h"

namespace meter {

namespace {

std::string Lookup(const MessageLookup& lookup, const char* key) {
  // Without a lookup the key itself serves as the text, so a message still appears.
  return lookup ? lookup(kLanguage, key, "") : key;
}

constexpr double kCalibrationFlowLimit = kCalibrationFlowMax;

// The trailing true is only carried along: ControleValeur never sees it, so the caller has to
// decide whether the pulse fields are checked.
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

// The span points into a constant with static lifetime, so it stays valid after the call.
std::span<const ValueRange> UserRanges() {
  return kUser;
}

std::optional<ValueRange> FindRange(std::span<const ValueRange> table, std::string_view field) {
  for (const auto& range : table)
    if (range.field == field) return range;
  return std::nullopt;
}

}  // namespace meter
