#pragma once
// Small text helpers of the programmer: the option tokenizer, trimming,
// upper-casing, and the number conversions of the command line and INI file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace programmer {

// Blanks (spaces and tabs) off both ends.
std::string Trim(std::string_view text);
// ASCII upper case; other bytes stay as they are.
std::string ToUpper(std::string_view text);

// Cuts the next token off `str`: `str` is trimmed; empty gives "". Otherwise the
// text before the first `delim` is returned untrimmed and `str` keeps what
// follows the delimiter; without a delimiter all of `str` is returned and `str`
// is left empty.
std::string GetToken(std::string& str, char delim);

// Upper-case hexadecimal, zero-padded on the left to `width` digits.
std::string HexDigits(std::uint32_t value, int width);

// A whole decimal number with an optional sign, blanks around it allowed.
// Nothing when the text is not such a number or does not fit in 64 bits.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// Hexadecimal digits without prefix, read as a 32-bit value. Nothing when the
// text is empty, holds a non-digit or needs more than 32 bits.
std::optional<std::uint32_t> ParseHex32(std::string_view text);

}  // namespace programmer
