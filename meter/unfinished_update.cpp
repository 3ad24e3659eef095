/*
 * Recognises a journal left by an update that stopped midway and turns an ordinary update plan
 * into one that completes it. The journal found by the first function is handed to the second,
 * which judges it, reads the backup it names and only then fills the plan. A refusal therefore
 * leaves the caller's plan as it was.
 */
#include "meter/unfinished_update.h"

#include <cstdio>

#include "meter/settings_file.h"
#include "meter/unique_id_text.h"
#include "platform/utf8_path.h"

namespace meter {

namespace {}  // namespace

std::optional<UpdateJournal> UnfinishedUpdate(const std::filesystem::path& file) {
  const auto reading = ReadJournal(file);
  if (!reading.journal || reading.journal->finished) return std::nullopt;
  return reading.journal;
}

FinishPlanning PlanFinish(UpdateJournal journal, const std::filesystem::path& journalFile,
                          std::int32_t serialNow, const std::filesystem::path& hexFile, UpdatePlan& plan) {
  FinishPlanning planning;
  if (hexFile != journal.hexFile) {
    // The technician chose another file: the journal's file no longer matters.
    planning.note = "the unfinished update began with " + platform::Utf8FromPath(journal.hexFile) + "; " +
                    platform::Utf8FromPath(hexFile) + " is programmed if the meter must be programmed again";
    // Path and digest change together, ahead of the doubt check and the copy into the plan, so
    // both see the chosen file.
    journal.hexFile = hexFile;
    journal.hexSha256 = FileSha256(hexFile).value_or("");
  }
  if (const auto doubt = JournalDoubt(journal, serialNow)) {
    planning.refused = "the last update of the meter " + UniqueIdText(journal.uniqueId) +
                       " did not finish, but its journal " + platform::Utf8FromPath(journalFile) +
                       " cannot be followed: " + *doubt;
    return planning;
  }
  const auto backup = ReadSettingsFile(journal.backup);
  if (!backup.snapshot) {
    planning.refused = "the backup " + platform::Utf8FromPath(journal.backup) +
                       " of the unfinished update cannot be read: " + backup.error;
    return planning;
  }
  // From here nothing can refuse, so the plan is never half filled.
  plan.kind = UpdateKind::Finish;
  plan.hexFile = hexFile;
  plan.finishing = journal;
  plan.settings = backup.snapshot->block;
  plan.settingsFile = journal.backup;
  return planning;
}

}  // namespace meter
