#pragma once
// Texts stored in the meter are single-byte characters of the Windows ANSI
// code page (1252); the program works in UTF-8.
#include <cstdint>
#include <string>
#include <vector>

namespace meter {

// One code per character of `utf8`; a character outside the code page (or a
// malformed sequence) becomes '?', as the system's conversion gives it.
std::vector<std::uint8_t> AnsiFromUtf8(const std::string& utf8);
// The UTF-8 text of ANSI codes; the five codes the page leaves undefined map
// to the control characters of the same value.
std::string Utf8FromAnsi(const std::vector<std::uint8_t>& ansi);

}  // namespace meter
