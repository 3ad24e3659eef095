/*
 * Lists the differences between two blocks: by setting where the table covers the bits, as raw
 * bytes where it does not, then sorted together by address. The same table and bit masks serve to
 * find which settings the firmware defaults touch, by running SetDefaultValue on two made-up
 * blocks and noting the bits that change. The names found that way can be passed back to
 * CompareBlocks as its leaveOut.
 */
#include "meter/settings_compare.h"

#include <algorithm>
#include <cstdio>

#include "meter/factory_defaults.h"
#include "meter/parameter_map.h"
#include "meter/read_ranges.h"
#include "meter/readable_value.h"

namespace meter {

namespace {

bool Differs(const Setting& setting, const BlockImage& left, const BlockImage& right) {
  // Only the setting's own bits count, so a change in one bit setting does not also report its
  // neighbour in the same byte.
  const std::uint8_t bits = CoveredBits(setting);
  for (int i = setting.index; i < setting.index + ByteLength(setting); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if ((left[k] & bits) != (right[k] & bits)) return true;
  }
  return false;
}

std::string RawByte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// The bits of each byte that some setting of the table covers.
BlockImage CoverageMasks() {
  BlockImage masks{};
  for (const auto& setting : Settings())
    for (int i = setting.index; i < setting.index + ByteLength(setting); ++i)
      masks[static_cast<std::size_t>(i)] |= CoveredBits(setting);
  return masks;
}

// Answers SetDefaultValue with fixed values; only which bytes change matters.
class ProbeScreen : public DefaultValueScreen {
 public:
  void UpdateTables() override {}
  std::string NomListeUS() const override { return "US"; }
  std::string CommentaireTable() const override { return "probe"; }
  double MinCalibration() const override { return 1.25; }
  double MaxCalibration() const override { return 987.5; }
};

// The bits SetDefaultValue changes, starting from a block filled with
// `fill(i)` at every address.
template <typename Fill>
BlockImage BytesChangedByDefaults(double version, Fill fill) {
  BlockImage image{};
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = fill(i);
  auto block = BlockOf(image);
  ProbeScreen screen;
  SetDefaultValue(version, block, screen);
  BlockImage changed{};
  for (std::size_t i = 0; i < image.size(); ++i) changed[i] = block.ParamsAEcrire[i] ^ image[i];
  return changed;
}

}  // namespace

std::vector<Difference> CompareBlocks(const BlockImage& left, const BlockImage& right,
                                      const CompareOptions& options) {
  std::vector<Difference> differences;
  const auto leftBlock = BlockOf(left), rightBlock = BlockOf(right);
  for (const auto& setting : Settings()) {
    if (!Differs(setting, left, right) || options.leaveOut.contains(setting.name)) continue;
    differences.push_back({&setting, std::string(setting.name), std::string(UnitText(setting.unit)),
                           setting.index, FormatSettingValue(DecodeSetting(setting, leftBlock)),
                           FormatSettingValue(DecodeSetting(setting, rightBlock)),
                           ReadableValue(setting, leftBlock, {}), ReadableValue(setting, rightBlock, {})});
  }
  static const BlockImage covered = CoverageMasks();
  for (const auto range : kReadRanges) {
    for (int i = range.first; i <= range.last; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // With left 0x05, right 0x07 and covered 0x03, the changed bit 0x02 belongs to a setting
      // handled in the loop above, so the byte is skipped; with right 0x0D the changed bit 0x08 is
      // uncovered and the byte is listed.
      if (((left[k] ^ right[k]) & ~covered[k]) == 0) continue;
      Difference raw{nullptr,
                     "Byte " + std::to_string(i),
                     {},
                     i,
                     RawByte(left[k]),
                     RawByte(right[k]),
                     RawByte(left[k]),
                     RawByte(right[k])};
      if (!options.leaveOut.contains(raw.name)) differences.push_back(std::move(raw));
    }
  }
  // Stable, so that two bit settings of one byte keep the table's order and come before a raw
  // entry for that byte.
  std::stable_sort(differences.begin(), differences.end(),
                   [](const Difference& a, const Difference& b) { return a.index < b.index; });
  return differences;
}

SettingNames SettingsSetByDefaults(double versionBefore) {
  // Two fills that are each other's complement: a bit that the defaults write
  // keeps its fill in at most one of them, whatever value it gets.
  const auto up =
      BytesChangedByDefaults(versionBefore, [](std::size_t i) { return static_cast<std::uint8_t>(i); });
  // At address 5 the fills are 0x05 and 0xFA: a default of 0x05 changes nothing in the first block
  // but every bit in the second, so the union below still finds it.
  const auto down =
      BytesChangedByDefaults(versionBefore, [](std::size_t i) { return static_cast<std::uint8_t>(255 - i); });
  SettingNames names;
  for (const auto& setting : Settings()) {
    for (int i = setting.index; i < setting.index + ByteLength(setting); ++i) {
      const auto k = static_cast<std::size_t>(i);
      if ((up[k] | down[k]) & CoveredBits(setting)) {
        names.emplace(setting.name);
        break;
      }
    }
  }
  return names;
}

SettingNames UpdateLeaveOut(double versionBefore) {
  SettingNames names = SettingsSetByDefaults(versionBefore);
  // These names must match the table's rows exactly; a name that no row has would leave nothing
  // out, and the update's own changes would be listed.
  for (const char* name : {"Version", "Programming date", "Start Date/Time"}) names.emplace(name);
  return names;
}

}  // namespace meter
