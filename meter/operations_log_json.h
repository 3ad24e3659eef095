#pragma once
// An operations-log entry as JSON: the line of the log, and what
// `dorvane-cli log --json` prints. Keys: time, program, operation, id (number),
// serial (number or null), firmware_before, firmware_after (text or null),
// result ("done" or "failed"), reason (text, only when failed), changes (array
// of {name, before, after}), backup (text or null).
#include <optional>

#include <nlohmann/json.hpp>

#include "meter/operations_log.h"

namespace meter {

nlohmann::ordered_json ToJson(const OperationEntry& entry);
// Nothing when a key is missing or has the wrong type.
std::optional<OperationEntry> EntryFromJson(const nlohmann::ordered_json& json);

}  // namespace meter
