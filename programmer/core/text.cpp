/*
 * Text helpers that cut, trim and convert option and INI values. GetToken and both parsers trim
 * through Trim first, so blanks around a value do not matter. The parsers accept the whole text or
 * nothing.
 */
#include "programmer/core/text.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace programmer {

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace

std::string Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string GetToken(std::string& str, char delim) {
  str = Trim(str);
  if (str.empty()) return {};
  const auto at = str.find(delim);
  // The last token: swapping leaves `str` empty, which tells a caller's loop to stop.
  if (at == std::string::npos) {
    std::string all;
    all.swap(str);
    return all;
  }
  // An empty token is not the end of the list: ";x" gives "" and leaves "x".
  std::string token = str.substr(0, at);
  str.erase(0, at + 1);
  return token;
}

// `width` is a minimum: 0x1F at width 4 gives "001F", and at width 1 still "1F". The buffer holds
// 15 digits at most.
std::string HexDigits(std::uint32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", width, static_cast<unsigned>(value));
  return text;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  const std::string trimmed = Trim(text);
  std::string_view digits = trimmed;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // from_chars takes a minus sign itself, so a digit is required here; otherwise "--5" would pass
  // as 5.
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front()))) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // `end` must reach the end of the text, or "12x" would count as 12.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::uint32_t> ParseHex32(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty() || !std::isxdigit(static_cast<unsigned char>(trimmed.front()))) return std::nullopt;
  std::uint32_t value = 0;
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  const auto [end, error] = std::from_chars(first, last, value, 16);
  // Refuses a prefix as well: "0x10" stops at the x after reading 0.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace programmer
