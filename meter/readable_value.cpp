/*
 * Turns setting values into text for people, from two kinds of source. With a whole parameter
 * block at hand, ReadableValue can look up other bytes of it, so flows get their unit and valves
 * their names. With a single logged value, ReadableLoggedValue handles what that value settles
 * alone and returns the rest unchanged. Lookups that find nothing give an empty name, which
 * NamedCode and FlowWithUnit replace with the bare code or the setting's own unit.
 */
#include "meter/readable_value.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <variant>

#include "config/list_names.h"
#include "config/vector_list.h"
#include "meter/gestion_date.h"
#include "meter/message_lookup.h"
#include "meter/parameter_map.h"
#include "platform/local_time.h"

namespace meter {

namespace {

using U = SettingUnit;

std::string WithUnit(const std::string& value, std::string_view unit) {
  return unit.empty() ? value : value + " " + std::string(unit);
}

// The code is the position in the list. One outside it, negative or too large, gives an empty name
// rather than an error, since the code comes from a meter or a log.
std::string NameAt(const std::vector<std::string>& names, std::int64_t code) {
  if (code < 0 || code >= static_cast<std::int64_t>(names.size())) return {};
  return names[static_cast<std::size_t>(code)];
}

// The valve table byte: 0 the US table, 1 the metric one.
std::string ValveTableText(std::int64_t code) {
  if (code == 0) return "US table (0)";
  if (code == 1) return "metric table (1)";
  return std::to_string(code);
}

struct ValveChoice {
  std::string size, valve;
};

// The size and the valve type that the block names, found as the maintenance
// screen finds them on a read: the size list of the named table, then its
// valve list for that size. Empty texts where the tables do not know them.
ValveChoice ValveOf(const ParameterBlock& block, const config::XMLCoefAccess& tables) {
  const bool us = block.ReadByteParams(pm::kValveTable) == 0;
  const std::string table = block.LitChaineParams(pm::kTableName, pm::kTableNameLength);
  // With the table not found there is no list to search; the empty texts make NamedCode show the
  // bare codes.
  if (tables.DonneColonne(us, "Size", table) == -1) return {};
  config::VectorList sizes(/*sorted=*/true);
  tables.DonneListeTailles(us, true, sizes, table);
  int size = block.ReadByteParams(pm::kSizeIndex);
  // An index past the end falls back to entry 0: with 5 sizes, 9 becomes 0. The valve list is then
  // the one for entry 0, while the size itself stays unnamed, so ReadableValue shows it as plain
  // "9".
  if (size > sizes.Count() - 1) size = 0;
  config::VectorList valves;
  tables.DonneListeEquipements(us, true, valves, table, sizes.Text(size));
  return {size == 0 ? std::string() : sizes.Text(size), valves.Text(block.ReadByteParams(pm::kValveIndex))};
}

std::string FlowWithUnit(const std::string& raw, const ParameterBlock& block, int unitIndex, U unit,
                         const ValueNames& names) {
  // The unit is itself a setting of the block, and meter flows and customer flows take it from
  // different bytes. A code without a name falls back to the fixed text of the setting's unit.
  const std::string name = NameAt(names.flowUnits, block.ReadByteParams(unitIndex));
  return WithUnit(raw, name.empty() ? UnitText(unit) : name);
}

// Reads the number at the start and ignores what follows: "1736933400 meter seconds" gives
// 1736933400. A text that starts with no digit or minus sign, or a number too large for 64 bits,
// gives nothing.
std::optional<std::int64_t> LeadingWholeNumber(const std::string& text) {
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return n;
}

}  // namespace

ValueNames ValueNamesFrom(const config::ConfigFile& config, const config::XMLCoefAccess* tables) {
  config::VectorList units;
  config.Donne_Liste_Unites_Sortie(kLanguage, config::lists::kFlowUnits, units);
  return {units.Texts(), tables};
}

std::string NamedCode(int code, const std::string& name) {
  return name.empty() ? std::to_string(code) : name + " (" + std::to_string(code) + ")";
}

std::string ReadableValue(const Setting& setting, const ParameterBlock& block, const ValueNames& names) {
  const SettingValue value = DecodeSetting(setting, block);
  const std::string raw = FormatSettingValue(value);
  // Null when the decoded value is not a whole number; the named forms below are then skipped and
  // the raw text with its unit is returned.
  const auto* whole = std::get_if<std::int64_t>(&value);
  switch (setting.unit) {
    case U::MeterSeconds:
      if (whole) return TexteDateHeure(static_cast<double>(*whole));
      break;
    case U::FlowUnitCode:
      if (whole) return NamedCode(static_cast<int>(*whole), NameAt(names.flowUnits, *whole));
      break;
    case U::MeterFlow:
      return FlowWithUnit(raw, block, pm::kMeterUnit, setting.unit, names);
    case U::CustomerFlow:
      return FlowWithUnit(raw, block, pm::kCustomerUnit, setting.unit, names);
    default:
      break;
  }
  // The valve settings are told apart by their index, not by their unit, so they are tested after
  // the switch.
  if (whole && setting.index == pm::kValveTable) return ValveTableText(*whole);
  if (whole && names.tables && (setting.index == pm::kSizeIndex || setting.index == pm::kValveIndex)) {
    const auto choice = ValveOf(block, *names.tables);
    return NamedCode(static_cast<int>(*whole), setting.index == pm::kSizeIndex ? choice.size : choice.valve);
  }
  return WithUnit(raw, UnitText(setting.unit));
}

void DescribeValues(std::vector<Difference>& differences, const BlockImage& left, const BlockImage& right,
                    const ValueNames& names) {
  // Made once for the whole list: a difference may need other bytes of its own side, such as the
  // unit of a flow.
  const auto leftBlock = BlockOf(left), rightBlock = BlockOf(right);
  for (auto& d : differences) {
    if (!d.setting) continue;  // a raw byte reads as it is
    d.leftText = ReadableValue(*d.setting, leftBlock, names);
    d.rightText = ReadableValue(*d.setting, rightBlock, names);
  }
}

std::string ReadableLoggedValue(std::string_view settingName, const std::string& logged,
                                const ValueNames& names) {
  const Setting* setting = FindSetting(settingName);
  const auto number = LeadingWholeNumber(logged);
  // An unknown setting name or a value without a leading number goes back as logged, so no entry
  // loses its text.
  if (!setting || !number) return logged;
  switch (setting->unit) {
    case U::MeterSeconds:
      return TexteDateHeure(static_cast<double>(*number));
    case U::FlowUnitCode:
      return NamedCode(static_cast<int>(*number), NameAt(names.flowUnits, *number));
    default:
      break;
  }
  // Valve size and type stay as logged here, because naming them takes the table name and other
  // bytes of the block.
  if (setting->index == pm::kValveTable) return ValveTableText(*number);
  return logged;
}

std::string ReadableLogTime(const std::string& utc) {
  // Seven items must be read, the last being the "Z": a time without it gives six and is returned
  // untouched.
  std::tm parts{};
  char zone = 0;
  if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &zone) != 7 ||
      zone != 'Z')
    return utc;
  // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11; the local
  // parts are shifted back below.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  const std::time_t moment = platform::MomentOfUtc(parts);
  std::tm local{};
  if (moment == -1 || !platform::LocalTimeOf(moment, local)) return utc;
  return TexteDateHeure(DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                 local.tm_min, local.tm_sec});
}

SettingChange ReadableChange(const SettingChange& change, const ValueNames& names) {
  SettingChange readable = change;
  // Texts already in the log come first: they were made from the whole block and can name what a
  // lone value cannot.
  if (readable.beforeText.empty())
    readable.beforeText = ReadableLoggedValue(change.name, change.before, names);
  if (readable.afterText.empty()) readable.afterText = ReadableLoggedValue(change.name, change.after, names);
  return readable;
}

}  // namespace meter
