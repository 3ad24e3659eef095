#include "meter/operations_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "meter/firmware_version.h"
#include "meter/operations_log_json.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "platform/line_append.h"
#include "platform/local_time.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

namespace meter {

std::string UtcTimestamp(std::time_t moment) {
  std::tm utc{};
  platform::UtcTimeOf(moment, utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

OperationEntry BeginEntry(const char* program, const char* operation, std::uint32_t uniqueId,
                          const ParameterBlock* read, std::time_t now) {
  OperationEntry entry;
  entry.time = UtcTimestamp(now);
  entry.program = program;
  entry.operation = operation;
  entry.uniqueId = uniqueId;
  if (read) {
    entry.serialNumber = read->ReadLongParams(pm::kSerialNumber);
    entry.firmwareBefore = VersionText(*read);
    entry.firmwareAfter = entry.firmwareBefore;
  }
  return entry;
}

std::filesystem::path DefaultOperationsLogPath() {
  const auto folder = platform::UserStateFolder();
  // Without a home folder there is no log: never one in whatever folder the
  // program happens to run in.
  return folder.empty() ? folder : folder / "operations.jsonl";
}

std::string OperationsLog::Append(const OperationEntry& entry) const {
  if (auto error = CheckPlace(); !error.empty()) return error;
  if (auto error = platform::MakePrivateFolders(file_.parent_path()); !error.empty()) return error;
  // Texts from the meter or from config.xml may hold bytes that are not
  // UTF-8: they are logged as U+FFFD rather than stop the entry (the change
  // has been made by now).
  return platform::AppendLineDurably(
      file_, ToJson(entry).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n');
}

std::string OperationsLog::CheckPlace() const {
  if (file_.is_absolute()) return {};
  return "there is no home folder to keep the operations log in (set HOME or XDG_STATE_HOME)";
}

LogReading OperationsLog::Read(std::optional<std::uint32_t> uniqueId) const {
  LogReading reading;
  reading.error = CheckPlace();
  if (!reading.error.empty()) return reading;
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  if (status.type() == std::filesystem::file_type::not_found) return reading;
  std::ifstream in(file_, std::ios::binary);
  if (status.type() != std::filesystem::file_type::regular || !in) {
    reading.error = "cannot read " + platform::Utf8FromPath(file_);
    return reading;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto json = nlohmann::ordered_json::parse(line, nullptr, false);
    auto entry = json.is_discarded() ? std::nullopt : EntryFromJson(json);
    if (!entry) {
      reading.damagedLines.push_back(number);
      continue;
    }
    if (!uniqueId || entry->uniqueId == *uniqueId) reading.entries.push_back(std::move(*entry));
  }
  if (in.bad()) reading.error = "cannot read " + platform::Utf8FromPath(file_);
  // Lines are appended as things happen: the newest is the last.
  std::reverse(reading.entries.begin(), reading.entries.end());
  return reading;
}

}  // namespace meter
