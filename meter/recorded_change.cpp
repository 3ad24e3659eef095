/*
 * Wraps a meter change, passed in as a function, between a backup and a log entry. RecordChange
 * copies and saves the earlier block, calls the function, then fills the entry from that copy and
 * from what the change reports. A failed backup or a busy result ends it early, without an entry.
 */
#include "meter/recorded_change.h"

#include "meter/firmware_version.h"
#include "meter/settings_compare.h"
#include "meter/settings_file.h"
#include "platform/utf8_path.h"

namespace meter {

namespace {

std::string WithUnit(const std::string& value, const std::string& unit) {
  return unit.empty() ? value : value + " " + unit;
}

// Why a change failed, on one line: the log holds one entry a line and people
// read it in a table.
std::string Reason(const OperationResult& result, const MessageLookup& lookup) {
  std::string words = Describe(result, lookup);
  std::string line;
  bool gap = false;
  for (char c : words) {
    if (c == '\r' || c == '\n') {
      // Line breaks become one blank between words and vanish at both ends: "A\r\n\r\nB\n" gives
      // "A B".
      gap = !line.empty();
      continue;
    }
    if (gap) line += ' ';
    gap = false;
    line += c;
  }
  return line;
}

}  // namespace

void AddChanges(OperationEntry& entry, const BlockImage& before, const BlockImage& after,
                const ValueNames& names) {
  auto differences = CompareBlocks(before, after);
  DescribeValues(differences, before, after, names);
  for (const auto& d : differences) {
    // Both forms are kept: the raw values with their unit, and the readable texts made while the
    // whole blocks are at hand.
    entry.changes.push_back(
        {d.name, WithUnit(d.left, d.unit), WithUnit(d.right, d.unit), d.leftText, d.rightText});
  }
  entry.firmwareAfter = VersionText(BlockOf(after));
}

RecordedOutcome RecordChange(const ChangeRecords& records, std::string_view operation,
                             const ChangeSubject& subject, std::time_t now,
                             const std::function<ChangeOutcome()>& change) {
  RecordedOutcome outcome;
  const std::string name(operation);
  // A copy: the block the caller read into is often the one the change
  // writes and reads back.
  std::optional<BlockImage> before;
  std::optional<ParameterBlock> read;
  if (subject.before) {
    before = *subject.before;
    read = BlockOf(*before);
    const auto saved =
        records.backups.save(MakeSnapshot(*before, subject.uniqueId, subject.productType, now), operation);
    if (!saved.ok()) {
      outcome.stopped = saved.error;
      return outcome;
    }
    outcome.backup = saved.path;
    if (subject.backedUp) subject.backedUp(saved.path);
  }
  ChangeOutcome done = change();
  outcome.result = done.result;
  // A backup saved above stays on disk, and its path is still in the outcome.
  if (outcome.result.busy()) return outcome;

  // These settings serve the log alone: they arrive after the change has run, so no backup is made
  // of them.
  if (!before && done.settingsBefore) {
    before = done.settingsBefore;
    read = BlockOf(*before);
  }
  OperationEntry entry =
      BeginEntry(records.program, name.c_str(), subject.uniqueId, read ? &*read : nullptr, now);
  entry.step = done.step;
  entry.done = outcome.result.ok();
  if (!entry.done) entry.reason = Reason(outcome.result, records.lookup);
  // Not tied to success: a failed change that reports a block afterwards still has its moved
  // settings listed.
  if (before && done.after) AddChanges(entry, *before, *done.after, records.names);
  entry.backupFile = platform::Utf8FromPath(outcome.backup);
  // A failed append is reported apart and leaves the result of the change as it was.
  outcome.logError = records.log.Append(entry);
  return outcome;
}

}  // namespace meter
