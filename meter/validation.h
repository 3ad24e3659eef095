#pragma once
// The range check of typed values (ControleValeur) without its window part:
// the verdict and the message text. The screens colour the field, set the
// message line and tool tip, and move the focus.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "meter/message_lookup.h"

namespace meter {

struct Verdict {
  bool valid = false;
  // Empty when valid; else "Value must be numeric" or the range text, each
  // through the message lookup.
  std::string message;
};

// Background of a field that failed the check (red 250, green 100, blue 100);
// a valid field is white.
struct Rgb {
  int red, green, blue;
};
inline constexpr Rgb kInvalidBackground{250, 100, 100};
inline constexpr Rgb kValidBackground{255, 255, 255};

// True when `text` holds a number (ParseNumber with the user's decimal
// separator) from Min to Max, both included. The range message is
// Lookup("Value Must be between ") + " " + Min + " " + Lookup(" and ") + " " + Max,
// each limit as its shortest decimal text.
Verdict ControleValeur(const std::string& text, double Min, double Max, const MessageLookup& lookup,
                       char decimalSeparator = '.');

// A validated field: its object name on the screen ("Text1_4" for Text1(4))
// and its range. `whenPulseMode`: checked only while CheckPulseMode is ticked.
struct ValueRange {
  std::string_view field;
  double Min;
  double Max;
  bool whenPulseMode = false;
};

// The validated fields of the maintenance screen (the settings table's field
// ranges, meter/maintenance_fields.cpp) and of the user screen; a field not
// listed is not validated.
std::span<const ValueRange> MaintenanceRanges();
std::span<const ValueRange> UserRanges();
// The range of a field in a table, or nothing.
std::optional<ValueRange> FindRange(std::span<const ValueRange> table, std::string_view field);

// The calibration action checks again before a capture or a write.
inline constexpr double kCalibrationFlowMin = 0;
inline constexpr double kCalibrationFlowMax = 1000000;
inline constexpr double kDeskFrequencyMin = 0;
inline constexpr double kDeskFrequencyMax = 2000;

}  // namespace meter
