#pragma once
// A meter whose last firmware update did not finish (a power cut, a pulled
// cable): its journal, kept beside the operations log, names the step reached,
// the HEX file and the backup from before the update. dorvane-cli finds it on
// every command that names the meter, lists it, and `update` or `recover`
// finish it instead of starting anew from what the cut left.
#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "meter/update_journal.h"

namespace cli {

// The unfinished update of meter `id`, or nothing (no journal, or a finished one).
std::optional<meter::UpdateJournal> UnfinishedUpdate(Context& context, std::uint32_t id);

// The command that finishes it: "dorvane-cli update --id 00001A2B".
std::string FinishCommand(std::uint32_t id);

// One line on standard error when meter `id`'s last update did not finish.
void NoticeUnfinished(Context& context, std::uint32_t id);

// Chooses meter `id` when it waits in its boot loader; false when it does not.
bool ChooseInBootloader(Context& context, std::uint32_t id);

// `update` or `recover` on the chosen meter whose last update did not finish:
// confirmed, then finished, programmed (when it must be) with the HEX file the
// command names; a file other than the one the update began with is said.
Outcome FinishUnfinished(Context& context, const Request& request, bool inBootloader);

}  // namespace cli
