/*
 * Formats and rounds numbers without consulting the locale, and keeps negative zero out of the
 * output.
 */
#include "cli/number_text.h"

#include <charconv>
#include <cmath>

namespace cli {

std::string Fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "nan";
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "nan";
  std::string result(text, end);
  // With two decimals -0.001 comes out as "-0.00"; only zeros follow the sign, so it is dropped.
  if (result.starts_with('-') && result.find_first_not_of("-0.") == std::string::npos) result.erase(0, 1);
  return result;
}

double Rounded(double value, int decimals) {
  if (!std::isfinite(value)) return 0;
  const double scale = std::pow(10.0, decimals);
  // Ties go away from zero: 0.125 gives 0.13, where Fixed gives "0.12".
  const double rounded = std::round(value * scale) / scale;
  return rounded == 0 ? 0 : rounded;  // no -0 in the output
}

}  // namespace cli
