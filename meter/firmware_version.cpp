/*
 * Turns the two version bytes of a meter into display text or a comparable number, with overloads
 * that fetch the bytes from a parameter block, and checks whether a given text names that version.
 */
#include "meter/firmware_version.h"

#include "meter/parameter_block.h"
#include "meter/parameter_map.h"

namespace meter {

std::string VersionText(std::uint8_t major, std::uint8_t minor) {
  static const char kHex[] = "0123456789ABCDEF";
  // The minor byte in hexadecimal without a leading zero: 0x05 reads "5" (its
  // number stays x.05), 0x00 reads "0".
  std::string text = std::to_string(major) + ".";
  if (minor >> 4) text += kHex[minor >> 4];
  return text + kHex[minor & 0x0F];
}

std::optional<double> VersionNumerique(std::uint8_t major, std::uint8_t minor) {
  const int high = minor >> 4, low = minor & 0x0F;
  // With major 1, a minor byte of 0x1A has no number because A is no decimal digit, though
  // VersionText still gives "1.1A".
  if (high > 9 || low > 9) return std::nullopt;
  // One correctly rounded division: 161 / 100 is the very double 1.61.
  return (100.0 * major + (10 * high + low)) / 100.0;
}

std::string VersionText(const ParameterBlock& block) {
  return VersionText(block.ReadByteParams(pm::kVersionMajor), block.ReadByteParams(pm::kVersionMinor));
}

std::optional<double> VersionNumerique(const ParameterBlock& block) {
  return VersionNumerique(block.ReadByteParams(pm::kVersionMajor), block.ReadByteParams(pm::kVersionMinor));
}

bool NamesVersion(const std::string& text, const ParameterBlock& block) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto major = block.ReadByteParams(pm::kVersionMajor);
  const auto minor = block.ReadByteParams(pm::kVersionMinor);
  const std::string twoDigits = std::to_string(major) + "." + kHex[minor >> 4] + kHex[minor & 0x0F];
  // The two forms differ only for minor bytes below 0x10: with major 1, 0x05 accepts "1.5" and
  // "1.05", but 0x50 accepts only "1.50".
  return text == VersionText(major, minor) || text == twoDigits;
}

}  // namespace meter
