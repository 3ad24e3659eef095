/*
 * Converts one log entry to a JSON object and back. Going out, empty optional texts become null;
 * coming in, null becomes an empty text again, so both directions must change together. Reading is
 * strict about the keys that identify an entry and about the list of changes, where one bad item
 * rejects the whole entry. It is lenient about extras such as the reason, which are left empty
 * when their type is wrong. OperationsLog::Read counts a rejected entry as a damaged line.
 */
#include "meter/operations_log_json.h"

namespace meter {

namespace {

nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

// The key must be present, even if null. The contains test has to come first, because operator[]
// on a const object must not be given a missing key.
bool IsTextOrNull(const nlohmann::ordered_json& json, const char* key) {
  return json.contains(key) && (json[key].is_string() || json[key].is_null());
}

std::string TextOf(const nlohmann::ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : "";
}

// Nothing means malformed, which differs from an empty array: that gives an empty list and is
// valid.
std::optional<std::vector<SettingChange>> ChangesFrom(const nlohmann::ordered_json& json) {
  if (!json.is_array()) return std::nullopt;
  std::vector<SettingChange> changes;
  for (const auto& item : json) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
        !IsTextOrNull(item, "before") || !IsTextOrNull(item, "after"))
      return std::nullopt;
    SettingChange change{
        item["name"].get<std::string>(), TextOf(item["before"]), TextOf(item["after"]), {}, {}};
    // Optional keys: when absent or not text they leave the field empty and do not reject the
    // change.
    if (item.contains("before_text")) change.beforeText = TextOf(item["before_text"]);
    if (item.contains("after_text")) change.afterText = TextOf(item["after_text"]);
    changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace

nlohmann::ordered_json ToJson(const OperationEntry& entry) {
  nlohmann::ordered_json changes = nlohmann::ordered_json::array();
  for (const auto& change : entry.changes) {
    nlohmann::ordered_json item = {{"name", change.name}, {"before", change.before}, {"after", change.after}};
    // The readable texts under their own keys; the values stay as they were.
    if (!change.beforeText.empty()) item["before_text"] = change.beforeText;
    if (!change.afterText.empty()) item["after_text"] = change.afterText;
    changes.push_back(std::move(item));
  }
  nlohmann::ordered_json json = {
      {"time", entry.time},
      {"program", entry.program},
      {"operation", entry.operation},
      {"id", entry.uniqueId},
      {"serial", entry.serialNumber ? nlohmann::ordered_json(*entry.serialNumber) : nlohmann::ordered_json()},
      {"firmware_before", TextOrNull(entry.firmwareBefore)},
      {"firmware_after", TextOrNull(entry.firmwareAfter)},
      {"result", entry.done ? "done" : "failed"},
      {"changes", std::move(changes)},
      {"backup", TextOrNull(entry.backupFile)},
  };
  // A failed entry carries the key even when its reason is empty.
  if (!entry.done) json["reason"] = entry.reason;
  if (!entry.step.empty()) json["step"] = entry.step;
  return json;
}

std::optional<OperationEntry> EntryFromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) return std::nullopt;
  for (const char* key : {"time", "program", "operation", "result"})
    if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
  // The size is checked at 64 bits before the value is narrowed: 4294967296 would otherwise become
  // id 0. A negative or fractional number is refused too.
  if (!json.contains("id") || !json["id"].is_number_unsigned() ||
      json["id"].get<std::uint64_t>() > 0xFFFFFFFFu)
    return std::nullopt;
  const auto result = json["result"].get<std::string>();
  if (result != "done" && result != "failed") return std::nullopt;
  // These keys may be absent, but one that is present must hold text or null.
  for (const char* key : {"firmware_before", "firmware_after", "backup"})
    if (json.contains(key) && !IsTextOrNull(json, key)) return std::nullopt;

  OperationEntry entry;
  entry.time = json["time"].get<std::string>();
  entry.program = json["program"].get<std::string>();
  entry.operation = json["operation"].get<std::string>();
  entry.uniqueId = json["id"].get<std::uint32_t>();
  // An absent or null serial leaves the field without a value, which is not the same as serial
  // number 0.
  if (json.contains("serial") && !json["serial"].is_null()) {
    if (!json["serial"].is_number_integer()) return std::nullopt;
    const auto serial = json["serial"].get<std::int64_t>();
    if (serial < INT32_MIN || serial > INT32_MAX) return std::nullopt;
    entry.serialNumber = static_cast<std::int32_t>(serial);
  }
  entry.firmwareBefore = json.contains("firmware_before") ? TextOf(json["firmware_before"]) : "";
  entry.firmwareAfter = json.contains("firmware_after") ? TextOf(json["firmware_after"]) : "";
  entry.done = result == "done";
  if (json.contains("reason") && json["reason"].is_string()) entry.reason = json["reason"].get<std::string>();
  // An entry without this key is accepted with no changes; a malformed list rejects it.
  if (json.contains("changes")) {
    auto changes = ChangesFrom(json["changes"]);
    if (!changes) return std::nullopt;
    entry.changes = std::move(*changes);
  }
  entry.backupFile = json.contains("backup") ? TextOf(json["backup"]) : "";
  if (json.contains("step") && json["step"].is_string()) entry.step = json["step"].get<std::string>();
  return entry;
}

}  // namespace meter
