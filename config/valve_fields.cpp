/*
 * Takes a joined valve row apart and reads numbers from its texts. LeadingNumber skips blanks, has
 * NumberLength measure how far a number reaches, and converts just that part, so a unit behind it
 * does no harm.
 */
#include "config/valve_fields.h"

#include <charconv>

namespace config {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view s, std::size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// Length of the number at the start of `s`: sign, digits, point, digits,
// exponent; 0 when there is no digit.
std::size_t NumberLength(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t intStart = i;
  i = SkipDigits(s, i);
  bool digits = i > intStart;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fracStart = ++i;
    i = SkipDigits(s, i);
    digits = digits || i > fracStart;
  }
  // A digit on either side of the point is enough: "5." and ".5" count, "-" and "." do not.
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expEnd = SkipDigits(s, j);
    // An exponent counts only with digits: "12e+" has length 2 and reads 12.
    if (expEnd > j) i = expEnd;
  }
  return i;
}

}  // namespace

std::vector<std::string> SplitValveRow(std::string_view joined) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto semi = joined.find(';', start);
    // At the last field semi is npos, and substr cuts the length to what remains. "a;;b" gives
    // "a", "" and "b"; an empty row gives one empty field.
    fields.emplace_back(joined.substr(start, semi - start));
    if (semi == std::string_view::npos) return fields;
    start = semi + 1;
  }
}

double LeadingNumber(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return 0;
  text.remove_prefix(first);
  const std::size_t length = NumberLength(text);
  if (length == 0) return 0;
  std::string_view number = text.substr(0, length);
  // from_chars takes no plus sign.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // A number outside the range of double, such as "1e999", reads as 0.
  return result.ec == std::errc() ? value : 0;
}

}  // namespace config
