// log: the operations made to meters, newest first.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/unique_id.h"
#include "meter/operations_log.h"
#include "meter/operations_log_json.h"
#include "meter/readable_value.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

// Writes one head line for each operation, then indented lines for its changes and its backup;
// parts the entry does not hold are left out.
void PrintText(const meter::OperationEntry& entry, const meter::ValueNames& names, std::ostream& out) {
  out << meter::ReadableLogTime(entry.time) << "  " << entry.program << "  " << entry.operation << "  "
      << IdText(entry.uniqueId);
  if (entry.serialNumber) out << "  serial " << *entry.serialNumber;
  // Versions "1.2" and "1.3" print as "1.2 -> 1.3", two equal ones print once, and a single
  // missing one shows as "?". With both missing the whole part is dropped.
  if (!entry.firmwareBefore.empty() || !entry.firmwareAfter.empty()) {
    out << "  firmware " << (entry.firmwareBefore.empty() ? "?" : entry.firmwareBefore);
    if (entry.firmwareAfter != entry.firmwareBefore)
      out << " -> " << (entry.firmwareAfter.empty() ? "?" : entry.firmwareAfter);
  }
  out << "  " << (entry.done ? "done" : "failed: " + entry.reason) << '\n';
  for (const auto& logged : entry.changes) {
    const auto change = meter::ReadableChange(logged, names);
    out << "    " << change.name << ": " << change.beforeText << " -> " << change.afterText << '\n';
  }
  if (!entry.backupFile.empty()) out << "    backup " << entry.backupFile << '\n';
}

}  // namespace

Outcome RunLog(const Request& request, Context& context) {
  const meter::OperationsLog log(context.environment.operationsLog);
  // No meter is selected here: the id goes to the log as given, and stays empty without --id.
  const auto reading = log.Read(request.id);
  if (!reading.error.empty())
    return Fail(Result::FileUnreadable, reading.error + "; check the file's rights");
  auto& console = context.console();
  // Damaged lines do not fail the command. The warnings go to standard error, so the JSON document
  // on standard output stays parseable.
  for (const int line : reading.damagedLines)
    console.err << kProgram << ": warning: line " << line << " of " << platform::Utf8FromPath(log.file())
                << " is damaged and was skipped\n";
  if (request.json) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    // Each entry is taken by value because its changes are rewritten in place before it is
    // converted.
    for (auto entry : reading.entries) {
      // The values as logged, and beside them the texts people read.
      for (auto& change : entry.changes) change = meter::ReadableChange(change, context.names);
      auto json = meter::ToJson(entry);
      json["time_text"] = meter::ReadableLogTime(entry.time);
      entries.push_back(std::move(json));
    }
    console.out << entries.dump(2) << '\n';
  } else {
    for (const auto& entry : reading.entries) PrintText(entry, context.names, console.out);
  }
  return Done();
}

}  // namespace cli
