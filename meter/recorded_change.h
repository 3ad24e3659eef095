#pragma once
// Every change to a meter, from either program, goes through RecordChange:
// it saves the block as read before the change to the backup store, runs the
// change, and appends the operations-log entry that says what was done to
// which meter and which settings moved. A backup that cannot be written stops
// the change before anything is sent.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "meter/backup_store.h"
#include "meter/message_lookup.h"
#include "meter/operation_result.h"
#include "meter/operations_log.h"
#include "meter/readable_value.h"
#include "meter/settings_table.h"

namespace meter {

// Where a program records its changes, and in whose name.
struct ChangeRecords {
  BackupStore backups;
  OperationsLog log;
  const char* program = program::kDorvane;
  MessageLookup lookup;   // for the failure reasons in the log
  ValueNames names = {};  // for the readable texts of the changed settings
};

// The meter as it was before the change.
struct ChangeSubject {
  std::uint32_t uniqueId = 0;
  int productType = 0;
  // The block as the operation layer read it just before the change (it may
  // be the image that the change then writes into: it is copied first); null
  // when the change stands on no read of its own (the volume reset), which
  // then gets neither a backup nor a list of changed settings.
  const BlockImage* before = nullptr;
  // Told where the backup went, once it is saved and before the change runs
  // (the firmware update's journal names it).
  std::function<void(const std::filesystem::path&)> backedUp;
};

// What a change did: its result and, when it knows it, the block the meter
// holds afterwards (read back by the operation layer, or the block written
// when nothing reads it back).
struct ChangeOutcome {
  ChangeOutcome(OperationResult r) : result(std::move(r)) {}  // NOLINT: a bare result is an outcome
  ChangeOutcome(OperationResult r, const BlockImage& a) : result(std::move(r)), after(a) {}

  OperationResult result;
  std::optional<BlockImage> after;
  // How far a change of several steps got (the firmware update), for the log.
  std::string step;
  // The settings the change set out to keep when it stood on no read of its
  // own (the recovery keeps a backup's): the log lists what moved from them.
  std::optional<BlockImage> settingsBefore;
};

struct RecordedOutcome {
  OperationResult result;        // the change's; Done when it never ran
  std::filesystem::path backup;  // the backup written; empty when none
  // The backup could not be written, in words for the user: the change did
  // not run and nothing was sent.
  std::string stopped;
  // The log entry could not be appended (the change itself ran).
  std::string logError;

  bool ran() const { return stopped.empty(); }
  bool ok() const { return ran() && result.ok(); }
};

// Saves the backup of `subject.before` for `operation` (one of
// meter::operation; it names the backup file too), runs `change` unless the
// backup failed, and appends the log entry stamped `now`. A change whose
// result is Busy never reached the meter and is not logged.
RecordedOutcome RecordChange(const ChangeRecords& records, std::string_view operation,
                             const ChangeSubject& subject, std::time_t now,
                             const std::function<ChangeOutcome()>& change);

// The log's entry for a change: the settings that moved from `before` to
// `after`, with their units, and the firmware after.
void AddChanges(OperationEntry& entry, const BlockImage& before, const BlockImage& after,
                const ValueNames& names = {});

}  // namespace meter
