/*
 * Converts text both ways between UTF-8 and the single-byte codes, one character at a time with a
 * code point in between. Towards the meter, NextChar decodes and moves the index on, and ToAnsi
 * looks the code up; on the way back, ToUnicode and AppendUtf8 do the reverse. Only the codes 0x80
 * to 0x9F need the table, as the others equal their code point.
 */
#include "meter/ansi_text.h"

#include <array>

namespace meter {

namespace {

// Code page 1252, codes 0x80 to 0x9F; the rest is Latin-1.
constexpr std::array<char32_t, 32> kHigh{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t ToUnicode(std::uint8_t code) {
  return code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : code;
}

std::uint8_t ToAnsi(char32_t c) {
  // The characters that keep their value go first; U+0080 to U+009F fall through to the table, so
  // U+0081 is found there and U+0080 becomes '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return '?';
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes are enough here, since no value in the table is above 0xFFFF: 0x20AC gives E2 82
    // AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next character of `text` from `i` on; a malformed sequence gives one
// replacement per byte.
char32_t NextChar(const std::string& text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (lead >= 0x80 && extra == 0) return 0xFFFD;
  char32_t c = extra == 3 ? (lead & 0x07) : extra == 2 ? (lead & 0x0F) : extra == 1 ? (lead & 0x1F) : lead;
  const std::size_t start = i;
  for (; extra > 0; --extra) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Going back to just after the lead byte makes the bytes already taken count again, each on
      // its own: E2 82 41 gives two replacements and then 'A'.
      i = start;
      return 0xFFFD;
    }
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

std::vector<std::uint8_t> AnsiFromUtf8(const std::string& utf8) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < utf8.size();) out.push_back(ToAnsi(NextChar(utf8, i)));
  return out;
}

std::string Utf8FromAnsi(const std::vector<std::uint8_t>& ansi) {
  std::string out;
  for (const auto code : ansi) AppendUtf8(out, ToUnicode(code));
  return out;
}

}  // namespace meter
