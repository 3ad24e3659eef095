#pragma once
// Parameter blocks for the settings tests: the simulated meter's factory
// block stamped with a firmware version, as the block read would give it.
#include <array>
#include <cstdint>

#include "meter/parameter_map.h"
#include "meter/settings_table.h"
#include "sim/dorvane_block.h"

namespace meter::testing {

// The factory block of a meter running firmware major.minor (1, 0x44 for 1.44).
inline BlockImage FactoryBlock(std::uint8_t major, std::uint8_t minor) {
  sim::DeviceSpec spec;
  spec.uniqueId = 0x1A2B;
  spec.version = {major, static_cast<std::uint8_t>(minor >> 4), static_cast<std::uint8_t>(minor & 0x0F)};
  sim::Bytes eeprom(sim::Memory::kEepromSize, 0xFF);
  sim::dorvane::writeFactoryBlock(eeprom, spec);
  BlockImage block{};
  // Only what the block read covers; the rest reads as 0 in the images.
  for (int i = pm::kReadFirst; i <= pm::kReadLast; ++i)
    block[static_cast<std::size_t>(i)] = eeprom[static_cast<std::size_t>(i)];
  for (int i = pm::kUpperFirst; i <= pm::kUpperLast; ++i)
    block[static_cast<std::size_t>(i)] = eeprom[static_cast<std::size_t>(i)];
  return block;
}

// `image` with one setting set to `value`.
inline BlockImage With(const BlockImage& image, std::string_view name, const SettingValue& value) {
  auto block = BlockOf(image);
  EncodeSetting(*FindSetting(name), value, block);
  return block.ParamsAEcrire;
}

}  // namespace meter::testing
