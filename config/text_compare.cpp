/*
 * Compares and trims text byte by byte, independent of the locale.
 */
#include "config/text_compare.h"

#include <algorithm>

namespace config {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Both ends are given, so texts of different length are unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string_view TrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  // For a text of blanks only, substr would throw on npos.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

}  // namespace config
