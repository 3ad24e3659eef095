#pragma once
// Numbers as the screens show and type them, with the user's decimal
// separator. Every rounding of the system rounds halves to the even
// neighbour; patterns round the exact binary value ("0.00": 0.125 -> 0.12).
#include <optional>
#include <string>

namespace meter {

// The text of `value` with `decimals` decimals, as the patterns "0", "0.0",
// "0.00", "0.0000", "0.00000" give it. Never "-0.00".
std::string FormatPattern(double value, int decimals, char decimalSeparator = '.');
// `value` rounded to `decimals` decimals: the pattern's text read back.
double RoundToDecimals(double value, int decimals);

// The shortest decimal text that reads back as the same number (0.5, 12,
// 1.875, 1000000); a single keeps its own precision (0.1f gives 0.1).
std::string FormatGeneral(double value, char decimalSeparator = '.');
std::string FormatGeneral(float value, char decimalSeparator = '.');

// The number in a text typed by the user: blanks around it, an optional sign,
// digits with at most one decimal separator, an optional exponent (E or e,
// optional sign, digits). Nothing when the text is not such a number.
std::optional<double> ParseNumber(const std::string& text, char decimalSeparator = '.');

}  // namespace meter
