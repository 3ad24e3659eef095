#pragma once
// Automatic backups: before a change to a meter, its block as read is saved as
// a settings file in
//   <data home>/dorvane/backups/<unique id, 8 hex digits>/<UTC time>-<operation>.json
// (data home: $XDG_DATA_HOME or ~/.local/share). A backup is written
// atomically, readable by the user alone (0600, as the operations log), and
// never replaces another one, not even one that another program makes in the
// same second; a backup that cannot be written
// is an error the caller shows, and the change then does not happen.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meter/settings_file.h"

namespace meter {

// The operations a backup is made for, as they appear in its file name.
namespace backup_operation {
inline constexpr std::string_view kWriteParameters = "write-parameters";
inline constexpr std::string_view kWriteCalibration = "write-calibration";
inline constexpr std::string_view kCalibrationDialog = "calibration-dialog";
inline constexpr std::string_view kSerialNumber = "serial-number";
inline constexpr std::string_view kFactoryValues = "factory-values";
inline constexpr std::string_view kRestore = "restore";
inline constexpr std::string_view kFirmwareUpdate = "firmware-update";
inline constexpr std::string_view kRecovery = "recovery";
}  // namespace backup_operation

struct BackupEntry {
  std::filesystem::path path;
  std::string time;       // "20261216T162000Z", UTC
  std::string operation;  // "write-parameters"
};

struct BackupSave {
  std::filesystem::path path;  // the backup written; empty after a failure
  std::string error;           // one sentence for the user; empty when saved
  bool ok() const { return error.empty(); }
};

class BackupStore {
 public:
  // The store under <data home>/dorvane/backups.
  BackupStore();
  explicit BackupStore(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  // <root>/<unique id as 8 upper-case hex digits>.
  std::filesystem::path folderOf(std::uint32_t uniqueId) const;

  // Saves `snapshot` for `operation` (lower-case letters and dashes). Two
  // backups of the same second get -2, -3, ... after the operation.
  BackupSave save(const SettingsSnapshot& snapshot, std::string_view operation) const;
  // The meter's backups, oldest first.
  std::vector<BackupEntry> list(std::uint32_t uniqueId) const;
  std::optional<BackupEntry> newest(std::uint32_t uniqueId) const;

 private:
  std::filesystem::path root_;
};

}  // namespace meter
