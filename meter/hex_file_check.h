#pragma once
// The HEX file checked before a meter is sent into its boot loader: read as
// fwloader reads it (the programmer's own loader), its program rows inside
// the flash that the programmer erases, the application's first row present
// (without it the programmer leaves the meter in its boot loader, "FLASH empty
// or corrupt"), and the last row free for the end marker that the programmer
// writes there. A file refused here never reaches the meter.
#include <filesystem>
#include <optional>
#include <string>

namespace meter {

// The byte at this address starts the application (a GOTO): the programmer
// checks it after programming.
inline constexpr std::uint32_t kApplicationCheckAddress = 0x0201;
inline constexpr std::uint8_t kApplicationCheckByte = 0xEF;

// Why `hexFile` cannot be programmed into a Dorvane, in one sentence, or
// nothing. The flash range comes from fwloader.INI in `programFolder`; without
// it only the file itself is checked.
std::optional<std::string> HexFileRefusal(const std::filesystem::path& hexFile,
                                          const std::filesystem::path& programFolder);

}  // namespace meter
