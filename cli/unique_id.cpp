#include "cli/unique_id.h"

#include <charconv>
#include <cstdio>

namespace cli {

std::optional<std::uint32_t> ParseUniqueId(const std::string& text) {
  int base = 10;
  std::size_t start = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    start = 2;
  }
  if (start >= text.size()) return std::nullopt;
  std::uint32_t value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  // from_chars takes no sign and no blanks in front, and says when it overflows.
  const auto [end, error] = std::from_chars(first, last, value, base);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

std::string IdText(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
  return text;
}

}  // namespace cli
