#pragma once
// The firmware version stored in the parameter block (major byte 74, minor
// byte 73 holding two decimal digits, one per half-byte), and the versions at
// which the program's behaviour changes.
#include <cstdint>
#include <optional>
#include <string>

namespace meter {

class ParameterBlock;

// The version text: the major byte in decimal, a point, the minor byte in
// hexadecimal without a leading zero (1 and 0x61 give "1.61"; 1 and 0x05 give
// "1.5", whose number is 1.05; 1 and 0x00 give "1.0").
std::string VersionText(std::uint8_t major, std::uint8_t minor);
// (100 x major + m) / 100 with m the minor byte's digits read as a decimal
// number, so 1.61 compares equal to the literal 1.61. Nothing when a
// half-byte of the minor byte is above 9.
std::optional<double> VersionNumerique(std::uint8_t major, std::uint8_t minor);
// Both from the read image.
std::string VersionText(const ParameterBlock& block);
std::optional<double> VersionNumerique(const ParameterBlock& block);
// True when `text` names the block's version: its VersionText, or the form
// with two minor digits always ("1.05") that settings files saved by earlier
// versions of the program hold.
bool NamesVersion(const std::string& text, const ParameterBlock& block);

// The thresholds the program compares VersionNumerique with.
namespace version {
inline constexpr double k143 = 1.43;
inline constexpr double k145 = 1.45;
inline constexpr double k147 = 1.47;
inline constexpr double k150 = 1.5;
inline constexpr double k152 = 1.52;
inline constexpr double k161 = 1.61;
inline constexpr double k162 = 1.62;
inline constexpr double k164 = 1.64;
}  // namespace version

}  // namespace meter
