#include "meter/firmware_version.h"

#include "meter/parameter_block.h"
#include "meter/parameter_map.h"

namespace meter {

std::string VersionTexte(std::uint8_t major, std::uint8_t minor) {
  static const char kHex[] = "0123456789ABCDEF";
  // Two digits always: minor 0x05 is version x.05, not x.5 (which is 0x50).
  return std::to_string(major) + "." + kHex[minor >> 4] + kHex[minor & 0x0F];
}

std::optional<double> VersionNumerique(std::uint8_t major, std::uint8_t minor) {
  const int high = minor >> 4, low = minor & 0x0F;
  if (high > 9 || low > 9) return std::nullopt;
  // One correctly rounded division: 161 / 100 is the very double 1.61.
  return (100.0 * major + (10 * high + low)) / 100.0;
}

std::string VersionTexte(const ParameterBlock& block) {
  return VersionTexte(block.LitOctetParams(pm::kVersionMajor), block.LitOctetParams(pm::kVersionMinor));
}

std::optional<double> VersionNumerique(const ParameterBlock& block) {
  return VersionNumerique(block.LitOctetParams(pm::kVersionMajor), block.LitOctetParams(pm::kVersionMinor));
}

}  // namespace meter
