#pragma once
// The settings file: one snapshot of a meter's parameter block as JSON. It
// holds every byte that the block read covers, exactly as read, and for
// people and diffs the settings of the table decoded with their names, values
// and units. The bytes are what counts; the decoded settings must agree with
// them, so a file edited by hand in one place and not the other is refused.
//
//   {
//     "format": "dorvane-settings", "format_version": 1,
//     "saved_at": "2026-12-16T16:20:00Z",
//     "meter": {"unique_id": "00001A2B", "product_type": 13, "product": "Dorvane",
//               "serial_number": 6699, "firmware": "1.61"},
//     "block": [{"first": 0, "bytes": "00 00 80 3F ..."}, {"first": 200, "bytes": "..."}],
//     "settings": [{"name": "Low Gain", "value": 1.5, "unit": ""}, ...]
//   }
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "meter/settings_table.h"

namespace meter {

inline constexpr std::string_view kSettingsFormat = "dorvane-settings";
inline constexpr int kSettingsFormatVersion = 1;

struct SettingsSnapshot {
  std::string savedAt;         // UTC, ISO 8601: "2026-12-16T16:20:00Z"
  std::uint32_t uniqueId = 0;  // the link library's id of the meter
  int productType = 0;         // the product-type code of the version request
  BlockImage block{};          // the block as read; bytes the read does not cover are 0
};

// What a load gives: the snapshot, or why the file was refused.
struct SettingsLoad {
  std::optional<SettingsSnapshot> snapshot;
  std::string error;  // one sentence, empty when loaded
};

// `when` as UTC ISO 8601 with a Z: "2026-12-16T16:20:00Z".
std::string UtcIsoTime(std::time_t when);

// A snapshot of `block` (only the bytes the block read covers are kept).
SettingsSnapshot MakeSnapshot(const BlockImage& block, std::uint32_t uniqueId, int productType,
                              std::time_t when);

// The file's text.
std::string SettingsJson(const SettingsSnapshot& snapshot);
// The settings that the block's firmware uses, decoded as the file holds
// them: [{"name": ..., "unit": ..., "value": ...}, ...] in block order.
nlohmann::json DecodedSettings(const BlockImage& block);

// Reads a file's text. Refuses text that is not JSON, another format, a newer
// format version, a block that is missing or damaged, and decoded settings
// that disagree with the bytes.
SettingsLoad ParseSettingsJson(std::string_view text);

SettingsLoad ReadSettingsFile(const std::filesystem::path& path);
// Writes the file atomically: afterwards it is wholly the new snapshot, or,
// after a failure, as it was. Gives the error text, empty when written.
std::string WriteSettingsFile(const std::filesystem::path& path, const SettingsSnapshot& snapshot);

}  // namespace meter
