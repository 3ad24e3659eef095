#pragma once
// Settings as a technician reads them outside the screens (dorvane-cli, the
// comparison tables, the operations log): dates in the text the screens use
// for the meter's dates, flow unit codes with their unit names, the valve
// table, size and type by name where the tables know them, flow ranges with
// their unit. The raw values stay what FormatSettingValue gives; these texts
// are for reading only.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/xml_coef_access.h"
#include "meter/operations_log.h"
#include "meter/settings_compare.h"
#include "meter/settings_table.h"

namespace meter {

// What the names come from: the flow unit names of config.xml by code, and
// the valve tables when they are at hand. Without them codes stay numbers.
struct ValueNames {
  std::vector<std::string> flowUnits;
  const config::XMLCoefAccess* tables = nullptr;
};

// The flow unit list of `config` (language "English") and the valve tables
// `tables` (kept by reference: it must outlive the names).
ValueNames ValueNamesFrom(const config::ConfigFile& config, const config::XMLCoefAccess* tables);

// "USgal/min (0)"; the bare code when the name is unknown or empty.
std::string NamedCode(int code, const std::string& name);

// The setting's value in `block`'s read image, with its unit: a date as
// "01/15/25 09:30:00", "USgal/min (0)", "60 USgal/min", "US table (0)",
// "Globe 1.5 in (1)", "50 %".
std::string ReadableValue(const Setting& setting, const ParameterBlock& block, const ValueNames& names);

// Fills leftText and rightText of every difference from the two blocks it
// was found between.
void DescribeValues(std::vector<Difference>& differences, const BlockImage& left, const BlockImage& right,
                    const ValueNames& names);

// A value as the operations log holds it ("1736933400 meter seconds",
// "0 flow unit code") made readable where it alone says enough: dates, unit
// codes and the valve table. Other values come back as they are.
std::string ReadableLoggedValue(std::string_view settingName, const std::string& logged,
                                const ValueNames& names);

// The log's UTC time ("2026-12-16T16:20:28Z") as the local date-and-time
// text of the screens; the text as it is when it is no such time.
std::string ReadableLogTime(const std::string& utc);

// A logged change with its readable texts: those the log holds, else made
// from its values by ReadableLoggedValue.
SettingChange ReadableChange(const SettingChange& change, const ValueNames& names);

}  // namespace meter
