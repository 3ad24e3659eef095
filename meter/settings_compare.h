#pragma once
// Comparing two parameter blocks (meter and file, or two files) by named
// setting. Bytes of the block read that no setting of the table covers are
// compared as raw bytes, so that no difference goes unseen.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "meter/settings_table.h"

namespace meter {

struct Difference {
  const Setting* setting = nullptr;  // null for a byte the table does not name
  std::string name;                  // the setting's name, or "Byte 32"
  std::string unit;                  // the unit's text; empty for raw bytes
  int index = 0;                     // the first byte
  std::string left, right;           // the values as people read them (raw bytes as 0x1F)
  // The same with their units, dates as dates and codes with their names
  // (meter/readable_value.h); CompareBlocks knows no names, DescribeValues
  // adds them.
  std::string leftText, rightText;
};

using SettingNames = std::set<std::string, std::less<>>;

struct CompareOptions {
  SettingNames leaveOut;  // differences by these names are not listed
};

// The differences from `left` to `right`, in block order, over the bytes that
// the block read covers.
std::vector<Difference> CompareBlocks(const BlockImage& left, const BlockImage& right,
                                      const CompareOptions& options = {});

// The settings that the firmware-update defaults (SetDefaultValue) may set for
// a meter that ran firmware `versionBefore`.
SettingNames SettingsSetByDefaults(double versionBefore);
// What the comparison after a firmware update leaves out: the settings of
// SettingsSetByDefaults, the firmware's version, the programming date and the
// volume reset date (the update resets the volume).
SettingNames UpdateLeaveOut(double versionBefore);

}  // namespace meter
