/*
 * Turns a meter's block into the text of a settings file and back. Saving runs from MakeSnapshot
 * through SettingsJson to WriteSettingsFile; loading runs from ReadSettingsFile through
 * ParseSettingsJson to ParseRoot, whose helpers throw a Refusal at the first thing that does not
 * fit. ParseSettingsJson catches it, so callers get an error text and no exception for a bad file.
 * The loaded block comes from the hexadecimal bytes alone; the decoded settings are only compared
 * with it.
 */
#include "meter/settings_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "config/atomic_file.h"
#include "meter/firmware_version.h"
#include "meter/parameter_map.h"
#include "meter/read_ranges.h"
#include "meter/unique_id_text.h"
#include "meter/version.h"
#include "platform/utf8_path.h"

namespace meter {

namespace {

using nlohmann::json;

// A reason for refusing a file; caught at the top of the parse.
struct Refusal {
  // Completes the sentence "The file was not loaded: ...", so it starts in lower case and has no
  // full stop.
  std::string reason;
};

// The bytes 0, 128 and 63 give "00 80 3F". There is no space after the last pair, and ParseRange
// relies on that when it checks the length.
std::string HexPairs(const BlockImage& block, ByteRange range) {
  std::string text;
  char pair[4];
  for (int i = range.first; i <= range.last; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", block[static_cast<std::size_t>(i)]);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

json ValueJson(const SettingValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return *n;
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::isfinite(*d)) return *d;
    return FormatSettingValue(value);  // JSON has no NaN: kept as its text
  }
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return std::get<std::string>(value);
}

// Has to give the same text as FormatSettingValue gives for the decoded value, because
// CheckSettings compares the two. Whole numbers are tested first, since is_number is true for them
// as well.
std::string ValueText(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return FormatSettingValue(value.get<std::int64_t>());
  if (value.is_number()) return FormatSettingValue(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// The caller passes the type test as a member pointer, and a missing key and a wrong type end in
// the same refusal. The result refers into `object`, so it is good only as long as that object
// lives.
const json& Member(const json& object, const char* key, bool (json::*is)() const noexcept, const char* what) {
  const auto it = object.find(key);
  if (it == object.end() || !((*it).*is)())
    throw Refusal{std::string("its ") + key + " is missing or not " + what};
  return *it;
}

std::uint32_t ParseUniqueId(const json& meterJson) {
  const auto text =
      Member(meterJson, "unique_id", &json::is_string, "8 hexadecimal digits").get<std::string>();
  std::uint32_t id = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) throw Refusal{"its unique_id \"" + text + "\" is not 8 hexadecimal digits"};
    // Each digit moves the earlier ones up by four bits: "00001A2B" ends as 0x1A2B, which is 6699.
    // A text that is too long pushes its first digits out of the 32 bits, and the length test
    // after the loop then refuses it.
    id = id << 4 | static_cast<std::uint32_t>(digit);
  }
  if (text.size() != 8) throw Refusal{"its unique_id \"" + text + "\" is not 8 hexadecimal digits"};
  return id;
}

void ParseRange(const json& entry, ByteRange range, BlockImage& block) {
  if (!entry.is_object()) throw Refusal{"its block is damaged"};
  const auto& first = Member(entry, "first", &json::is_number_integer, "a whole number");
  if (first.get<std::int64_t>() != range.first)
    throw Refusal{"its block does not start at byte " + std::to_string(range.first)};
  const auto text =
      Member(entry, "bytes", &json::is_string, "a text of hexadecimal pairs").get<std::string>();
  const auto count = static_cast<std::size_t>(range.last - range.first + 1);
  // "XX XX ... XX": two digits per byte, one space between bytes.
  if (text.size() != count * 3 - 1)
    throw Refusal{"its block from byte " + std::to_string(range.first) + " does not hold " +
                  std::to_string(count) + " bytes"};
  for (std::size_t k = 0; k < count; ++k) {
    const int high = HexDigit(text[3 * k]), low = HexDigit(text[3 * k + 1]);
    // The separator is looked at only between pairs. Without the test on k, the last pair, which
    // has no space after it, would make a good file look damaged.
    if (high < 0 || low < 0 || (k + 1 < count && text[3 * k + 2] != ' '))
      throw Refusal{"its block holds something other than hexadecimal bytes at byte " +
                    std::to_string(range.first + static_cast<int>(k))};
    block[static_cast<std::size_t>(range.first) + k] = static_cast<std::uint8_t>(high << 4 | low);
  }
}

void CheckFormat(const json& root) {
  if (!root.is_object()) throw Refusal{"it is not a Dorvane settings file"};
  const auto format = root.find("format");
  if (format == root.end() || !format->is_string() || format->get<std::string>() != kSettingsFormat)
    throw Refusal{"it is not a Dorvane settings file (its format is " +
                  (format == root.end() ? std::string("missing") : format->dump()) + ")"};
  const auto& version = Member(root, "format_version", &json::is_number_integer, "a whole number");
  const auto number = version.get<std::int64_t>();
  // Tested before the lower limit so that a file from a later program gets a message that says so,
  // instead of being called invalid.
  if (number > kSettingsFormatVersion)
    throw Refusal{"it was written in format version " + std::to_string(number) +
                  " by a newer program; this program reads up to version " +
                  std::to_string(kSettingsFormatVersion)};
  if (number < 1) throw Refusal{"its format_version " + std::to_string(number) + " is not valid"};
}

// The meter's identity as the file states it must agree with its bytes.
void CheckIdentity(const json& meterJson, const ParameterBlock& block) {
  const auto serial = Member(meterJson, "serial_number", &json::is_number_integer, "a whole number");
  if (serial.get<std::int64_t>() != block.ReadLongParams(pm::kSerialNumber))
    throw Refusal{"its serial_number does not match its block (edited by hand?)"};
  const auto firmware = Member(meterJson, "firmware", &json::is_string, "a text").get<std::string>();
  if (!NamesVersion(firmware, block))
    throw Refusal{"its firmware \"" + firmware + "\" does not match its block (edited by hand?)"};
}

// Checks the settings that the file lists; one that is not listed is no error, since
// DecodedSettings leaves out those that the firmware does not use.
void CheckSettings(const json& root, const ParameterBlock& block) {
  const auto& settings = Member(root, "settings", &json::is_array, "a list");
  for (const auto& entry : settings) {
    // The order matters: the entry is const, and operator[] on a const json object is undefined
    // for a key that is not there, so contains has to come first.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("value"))
      throw Refusal{"its list of settings is damaged"};
    const auto name = entry["name"].get<std::string>();
    const Setting* setting = FindSetting(name);
    if (!setting) continue;  // a setting of a later program: the bytes hold it anyway
    const std::string decoded = FormatSettingValue(DecodeSetting(*setting, block));
    const std::string stated = ValueText(entry["value"]);
    const bool same = setting->type == SettingType::Version ? NamesVersion(stated, block) : decoded == stated;
    if (!same)
      throw Refusal{"its setting \"" + name + "\" says " + stated + " but its block holds " + decoded +
                    " (edited by hand? change a meter's settings on the meter, then save them again)"};
  }
}

// The order of the steps counts. The format is checked first, so that some other JSON file is
// refused as such and not for a missing member. The block must be filled before CheckIdentity and
// CheckSettings, which compare the rest of the file with it.
SettingsSnapshot ParseRoot(const json& root) {
  CheckFormat(root);
  SettingsSnapshot snapshot;
  snapshot.savedAt = Member(root, "saved_at", &json::is_string, "a text").get<std::string>();
  const auto& meterJson = Member(root, "meter", &json::is_object, "an object");
  snapshot.uniqueId = ParseUniqueId(meterJson);
  const auto type =
      Member(meterJson, "product_type", &json::is_number_integer, "a whole number").get<std::int64_t>();
  if (type < 0 || type > 255) throw Refusal{"its product_type " + std::to_string(type) + " is not valid"};
  snapshot.productType = static_cast<int>(type);
  const auto& ranges = Member(root, "block", &json::is_array, "a list");
  // Has to come before the loop, which takes ranges[r] without a test of its own.
  if (ranges.size() != kReadRanges.size())
    throw Refusal{"its block does not hold the two ranges of a block read"};
  for (std::size_t r = 0; r < kReadRanges.size(); ++r) ParseRange(ranges[r], kReadRanges[r], snapshot.block);
  const auto block = BlockOf(snapshot.block);
  CheckIdentity(meterJson, block);
  CheckSettings(root, block);
  return snapshot;
}

}  // namespace

std::string UtcIsoTime(std::time_t when) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{when}};
  // floor rounds towards the past, so the time of day stays positive before 1970 too: -1 second
  // gives 1969-12-31T23:59:59Z, and 90061 seconds give 1970-01-02T01:01:01Z.
  const auto day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

SettingsSnapshot MakeSnapshot(const BlockImage& block, std::uint32_t uniqueId, int productType,
                              std::time_t when) {
  SettingsSnapshot snapshot;
  snapshot.savedAt = UtcIsoTime(when);
  snapshot.uniqueId = uniqueId;
  snapshot.productType = productType;
  // Bytes outside the ranges keep the 0 of a new snapshot, as they do in ParseRoot, so a saved and
  // reloaded block compares equal to this one.
  for (const auto range : kReadRanges)
    for (int i = range.first; i <= range.last; ++i)
      snapshot.block[static_cast<std::size_t>(i)] = block[static_cast<std::size_t>(i)];
  return snapshot;
}

std::string SettingsJson(const SettingsSnapshot& snapshot) {
  const auto block = BlockOf(snapshot.block);
  // nlohmann::json keeps the keys of an object sorted, so the text starts with "block" whatever
  // the order of the assignments here. Two files can therefore be compared line by line.
  json root = json::object();
  root["format"] = kSettingsFormat;
  root["format_version"] = kSettingsFormatVersion;
  root["saved_at"] = snapshot.savedAt;
  root["meter"] = {{"unique_id", UniqueIdText(snapshot.uniqueId)},
                   {"product_type", snapshot.productType},
                   {"product", ProductTypeName(snapshot.productType)},
                   {"serial_number", block.ReadLongParams(pm::kSerialNumber)},
                   {"firmware", VersionText(block)}};
  root["block"] = json::array();
  for (const auto range : kReadRanges)
    root["block"].push_back({{"first", range.first}, {"bytes", HexPairs(snapshot.block, range)}});
  root["settings"] = DecodedSettings(snapshot.block);
  // Texts of the block may hold any byte; they are written as they decode,
  // never refused.
  return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

nlohmann::json DecodedSettings(const BlockImage& image) {
  // Only the settings that the meter's firmware uses; the bytes hold the rest.
  const auto block = BlockOf(image);
  // Decides between rows that share a caption: a block from firmware 1.52 lists "Gain (before
  // 1.61)", one from 1.61 lists "Gain", and neither lists both.
  const auto version = VersionNumerique(block);
  json settings = json::array();
  for (const auto& setting : Settings()) {
    if (!InUse(setting, version)) continue;
    settings.push_back({{"name", setting.name},
                        {"value", ValueJson(DecodeSetting(setting, block))},
                        {"unit", UnitText(setting.unit)}});
  }
  return settings;
}

// Two kinds of failure meet here: a Refusal from the checks of ParseRoot, and the library's own
// exceptions, such as that for text that is not JSON. Refusal has no base class, so it needs its
// own handler.
SettingsLoad ParseSettingsJson(std::string_view text) {
  try {
    return {ParseRoot(json::parse(text)), {}};
  } catch (const Refusal& refusal) {
    return {std::nullopt, "The file was not loaded: " + refusal.reason + "."};
  } catch (const json::exception& e) {
    return {std::nullopt,
            std::string("The file was not loaded: it is not a readable settings file (") + e.what() + ")."};
  }
}

SettingsLoad ReadSettingsFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return {std::nullopt, "Cannot open " + platform::Utf8FromPath(path) + ": " + std::strerror(errno) + "."};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return {std::nullopt, "Cannot read " + platform::Utf8FromPath(path) + "."};
  auto load = ParseSettingsJson(text.str());
  if (!load.snapshot) load.error = platform::Utf8FromPath(path) + ": " + load.error;
  return load;
}

std::string WriteSettingsFile(const std::filesystem::path& path, const SettingsSnapshot& snapshot) {
  const std::string text = SettingsJson(snapshot);
  // Cleared first, so that a failure that sets no errno is reported without a reason instead of
  // with one left over from an earlier call.
  errno = 0;
  if (config::WriteFileAtomically(path, text)) return {};
  // Copied at once, because building the message below could change errno.
  const int reason = errno;
  return "Cannot write " + platform::Utf8FromPath(path) +
         (reason != 0 ? std::string(": ") + std::strerror(reason) : "") + ". Nothing was changed.";
}

}  // namespace meter
