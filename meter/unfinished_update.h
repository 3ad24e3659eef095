#pragma once
// A meter whose last firmware update did not finish (a power cut, a pulled
// cable): its journal names the step reached, the HEX file and the backup
// from before the update. Every program that meets the meter finds it here
// and finishes the update with that backup, never with what the cut left.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "meter/update_engine.h"
#include "meter/update_journal.h"

namespace meter {

// The unfinished update in the journal `file`, or nothing (no journal, or a
// finished one). A file that is not a journal is no unfinished update here:
// a new update reads it again and refuses it with its reason.
std::optional<UpdateJournal> UnfinishedUpdate(const std::filesystem::path& file);

struct FinishPlanning {
  // Why the journal cannot be followed (its backup gone or unreadable, its
  // HEX file changed, another meter's serial number); nothing was sent.
  std::string refused;
  // The HEX file to program differs from the one the update began with.
  std::string note;
};

// Turns `plan` (an update of `hexFile`, its file checked) into the finishing
// of `journal`, read from `journalFile`, on the meter whose serial number is `serialNow` (the
// journal's own for a meter in its boot loader, which cannot say it): the
// journal's backup becomes the settings to keep.
FinishPlanning PlanFinish(UpdateJournal journal, const std::filesystem::path& journalFile,
                          std::int32_t serialNow, const std::filesystem::path& hexFile, UpdatePlan& plan);

}  // namespace meter
