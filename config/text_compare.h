#pragma once
// Comparisons of names and keys as the configuration files want them: without
// regard to case (ASCII letters), and for message keys without leading and
// trailing blanks.
#include <string>
#include <string_view>

namespace config {

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b);

// Leading and trailing spaces removed; only spaces are blanks here.
std::string_view TrimBlanks(std::string_view s);

}  // namespace config
