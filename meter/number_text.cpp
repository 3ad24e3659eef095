/*
 * Turns numbers into screen text and typed text back into numbers. The formatting functions build
 * the text with '.' first and swap in the user's separator as the last step, while ParseNumber
 * swaps it back to '.' before converting. RoundToDecimals goes through FormatPattern, so a rounded
 * value agrees with what the screen shows. In text, values that are not finite take their words
 * from Shortest.
 */
#include "meter/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace meter {

namespace {

// Above this the screens' general number format turns to an exponent.
constexpr double kFixedLimit = 1e15;

std::string WithSeparator(std::string text, char decimalSeparator) {
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

bool IsNegativeZeroText(const std::string& text) {
  if (text.empty() || text[0] != '-') return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] != '0' && text[i] != '.') return false;
  return true;
}

template <typename T>
std::string Shortest(T value, char decimalSeparator) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  // Also catches -0.0, which would otherwise print as "-0".
  if (value == 0) return "0";
  // Room for the longest fixed text: doubles near 1e-308 can need 324 decimals, which makes 327
  // characters with the sign and "0.".
  char buffer[400];
  const auto format =
      std::fabs(value) < kFixedLimit ? std::chars_format::fixed : std::chars_format::scientific;
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return WithSeparator(std::string(buffer, result.ptr), decimalSeparator);
}

}  // namespace

std::string FormatPattern(double value, int decimals, char decimalSeparator) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return Shortest(value, decimalSeparator);
  // printf rounds the exact binary value, ties to even, in the default rounding mode.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text(buffer);
  // Drops the sign when rounding leaves only zeros: -0.004 with two decimals gives "-0.00", then
  // "0.00". Must precede WithSeparator, because the test knows only '.'.
  if (IsNegativeZeroText(text)) text.erase(0, 1);
  return WithSeparator(text, decimalSeparator);
}

double RoundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  return std::strtod(FormatPattern(value, decimals, '.').c_str(), nullptr);
}

std::string FormatGeneral(double value, char decimalSeparator) {
  return Shortest(value, decimalSeparator);
}
std::string FormatGeneral(float value, char decimalSeparator) {
  return Shortest(value, decimalSeparator);
}

std::optional<double> ParseNumber(const std::string& text, char decimalSeparator) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string plain;  // the number with '.' as separator, for from_chars
  std::size_t i = begin;
  auto digits = [&] {
    std::size_t count = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
      plain += text[i++];
      ++count;
    }
    return count;
  };
  bool negative = false;
  // from_chars takes no leading plus, so the sign is kept apart and applied at the end: "-1,5e3"
  // with ',' becomes plain "1.5e3", then -1500.
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t mantissa = digits();
  if (i < end && text[i] == decimalSeparator) {
    plain += '.';
    ++i;
    mantissa += digits();
  }
  // Digits on either side suffice: "5." and ".5" pass, a lone "." does not.
  if (mantissa == 0) return std::nullopt;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    if (digits() == 0) return std::nullopt;
  }
  if (i != end) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Covers numbers too large or too small for a double, such as 1e999.
  if (result.ec == std::errc::result_out_of_range) return std::nullopt;
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace meter
