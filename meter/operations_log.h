#pragma once
// The operations log: one JSON line for every change made to a meter, by
// either program, appended to $XDG_STATE_HOME/dorvane/operations.jsonl. Each
// line is appended with one write on a file opened for appending, under an
// advisory lock of the file, and then flushed to the disk, so that two
// programs appending at once never mix their lines and a crash loses at most
// the line being written. The log is never
// rewritten; a damaged line is skipped when reading, with a warning.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace meter {

// The operations that the log names.
namespace operation {
inline constexpr const char* kWriteParameters = "write-parameters";
inline constexpr const char* kWriteCalibration = "write-calibration";
inline constexpr const char* kCalibrationDialog = "calibration-dialog";
inline constexpr const char* kSerialNumber = "serial-number";
inline constexpr const char* kFactoryValues = "factory-values";
inline constexpr const char* kResetVolume = "reset-volume";
inline constexpr const char* kRestore = "restore";
inline constexpr const char* kUpdate = "update";
inline constexpr const char* kRecover = "recover";
}  // namespace operation

// The programs that write it.
namespace program {
inline constexpr const char* kDorvane = "dorvane";
inline constexpr const char* kDorvaneCli = "dorvane-cli";
}  // namespace program

class ParameterBlock;

struct SettingChange {
  std::string name;
  std::string before;  // as the settings table shows the value, with its unit
  std::string after;
  // The same as a technician reads them (meter/readable_value.h); empty in
  // entries written before they were logged.
  std::string beforeText = {};
  std::string afterText = {};
};

struct OperationEntry {
  std::string time;       // UTC, ISO 8601: "2026-12-16T16:20:28Z"
  std::string program;    // "dorvane" or "dorvane-cli"
  std::string operation;  // one of meter::operation
  std::uint32_t uniqueId = 0;
  std::optional<std::int32_t> serialNumber;  // nothing when the meter could not be read
  std::string firmwareBefore;                // "1.64"; empty when not known
  std::string firmwareAfter;
  bool done = false;
  std::string reason;  // why it failed; empty when done
  std::vector<SettingChange> changes;
  std::string backupFile;  // empty when no backup was made
  std::string step;        // a firmware update's last step reached ("WriteBack"); empty otherwise
};

// The log's time text for a moment: "2026-12-16T16:20:28Z".
std::string UtcTimestamp(std::time_t moment);

// An entry begun for an operation on meter `uniqueId` at `now`, not yet done:
// the serial number and the firmware version (before, and after until the
// operation says otherwise) from `read`, the block as read before the change,
// or left empty when there is none.
OperationEntry BeginEntry(const char* program, const char* operation, std::uint32_t uniqueId,
                          const ParameterBlock* read, std::time_t now);

// platform::UserStateFolder()/operations.jsonl: $XDG_STATE_HOME/dorvane, with ~/.local/state when the
// variable is unset, empty or not an absolute path (as the XDG rules say);
// empty when no home folder is known either.
std::filesystem::path DefaultOperationsLogPath();

struct LogReading {
  std::vector<OperationEntry> entries;  // newest first
  std::vector<int> damagedLines;        // 1-based line numbers skipped
  std::string error;                    // the file exists but cannot be read
};

class OperationsLog {
 public:
  explicit OperationsLog(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  // Appends one line; makes the folders that are missing (mode 0700). Empty
  // on success, else what failed, in words. A log that is not an absolute
  // path (no home folder known) is refused, never made in the current folder.
  std::string Append(const OperationEntry& entry) const;

  // Every entry that parses, newest first; only those of meter `uniqueId`
  // when one is given. A log that does not exist yet holds nothing.
  LogReading Read(std::optional<std::uint32_t> uniqueId = std::nullopt) const;

 private:
  // Empty when the log has a place; otherwise why not, in words.
  std::string CheckPlace() const;

  std::filesystem::path file_;
};

}  // namespace meter
