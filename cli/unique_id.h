#pragma once
// A meter's unique id as people type it and as the program shows it.
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// Decimal, or hexadecimal after "0x" (either case); 32 bits. Nothing for
// anything else, a sign or blanks included.
std::optional<std::uint32_t> ParseUniqueId(const std::string& text);

// "0x00001A2B": what `--id` takes back.
std::string IdText(std::uint32_t id);

}  // namespace cli
