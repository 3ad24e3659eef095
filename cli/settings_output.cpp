/*
 * Presents meter settings and the differences between two sets of them, as aligned text or as
 * JSON. Both text tables go through Row and Padded, after a first pass that finds the widest
 * entry. Readable values depend on the whole block, so the image is turned back into one before
 * single settings are formatted.
 */
#include "cli/settings_output.h"

#include <algorithm>

#include "meter/firmware_version.h"
#include "meter/settings_file.h"

namespace cli {

namespace {

// Characters, not bytes: "Serial N°" holds a two-byte UTF-8 character.
std::size_t Width(std::string_view text) {
  // UTF-8 continuation bytes have 10 as their top bits and are skipped, so the ten bytes of
  // "Serial N°" count as 9.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Leaves at least two blanks after the text: at width 10, a text of 4 gets 8. The min keeps the
// unsigned subtraction from wrapping when the text is wider than the column.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width + 2 - std::min(width, Width(text)), ' ');
}

void Row(std::ostream& out, std::size_t width, const std::string& first, const std::string& rest) {
  out << Padded(first, width) << rest << '\n';
}

}  // namespace

void PrintSettings(const meter::BlockImage& image, const meter::ValueNames& names, std::ostream& out) {
  const auto block = meter::BlockOf(image);
  const auto version = meter::VersionNumerique(block);
  std::size_t width = 0;
  // Measures only the settings in use at this firmware version, the same ones the second loop
  // prints, so a hidden long name does not widen the column.
  for (const auto& setting : meter::Settings())
    if (meter::InUse(setting, version)) width = std::max(width, Width(setting.name));
  for (const auto& setting : meter::Settings()) {
    if (!meter::InUse(setting, version)) continue;
    Row(out, width, std::string(setting.name), meter::ReadableValue(setting, block, names));
  }
}

nlohmann::ordered_json ReadableSettingsJson(const meter::BlockImage& image, const meter::ValueNames& names) {
  const auto block = meter::BlockOf(image);
  nlohmann::ordered_json settings = meter::DecodedSettings(image);
  for (auto& entry : settings) {
    // An entry whose name is not found among the settings keeps its decoded fields and gets no
    // "text".
    if (const auto* setting = meter::FindSetting(entry["name"].get<std::string>()))
      entry["text"] = meter::ReadableValue(*setting, block, names);
  }
  return settings;
}

void PrintDifferences(const std::vector<meter::Difference>& differences, const std::string& left,
                      const std::string& right, std::ostream& out) {
  // No differences means no output at all, not even the heading.
  if (differences.empty()) return;
  std::size_t width = std::string("Setting").size(), leftWidth = left.size();
  for (const auto& d : differences) {
    width = std::max(width, Width(d.name));
    leftWidth = std::max(leftWidth, Width(d.leftText));
  }
  const auto line = [&](const std::string& name, const std::string& l, const std::string& r) {
    Row(out, width, name, Padded(l, leftWidth) + r);
  };
  line("Setting", left, right);
  for (const auto& d : differences) line(d.name, d.leftText, d.rightText);
}

// `left` and `right` serve as keys, so they must differ: "a" and "b" give "a", "b", "a_text" and
// "b_text" in each object.
nlohmann::ordered_json DifferencesJson(const std::vector<meter::Difference>& differences,
                                       const std::string& left, const std::string& right) {
  auto array = nlohmann::ordered_json::array();
  for (const auto& d : differences)
    array.push_back({{"name", d.name},
                     {"unit", d.unit},
                     {left, d.left},
                     {right, d.right},
                     {left + "_text", d.leftText},
                     {right + "_text", d.rightText}});
  return array;
}

}  // namespace cli
