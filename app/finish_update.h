#pragma once
// A meter whose last firmware update did not finish (a power cut, a pulled
// cable): dorvane finds its journal when it meets the meter, asks whether to
// finish the update, and finishes it through the update flow with the backup
// made before the update. The question and the messages are here; the flow
// and the journal are the meter layer's (meter/unfinished_update.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "meter/operation_result.h"
#include "meter/update_engine.h"
#include "meter/update_journal.h"

namespace app {

class Session;

// The unfinished update of meter `uniqueId`, or nothing.
std::optional<meter::UpdateJournal> UnfinishedUpdateOf(const Session& session, std::int32_t uniqueId);

enum class FinishChoice {
  NothingToFinish,  // its last update finished, or it has none
  Declined,         // the user answered No: nothing was sent
  Finished,         // the update is finished, the settings from before it kept
  Failed,           // said, with the way back
};

// Asks whether to finish the unfinished update of meter `uniqueId` and, on
// Yes, finishes it: the meter runs its firmware and is the selected meter,
// or waits in its boot loader when `inBootloader`. `read` reads the meter
// once it runs (a window fills its screens as well).
FinishChoice OfferToFinish(Session& session, std::int32_t uniqueId, bool inBootloader,
                           std::function<meter::OperationResult()> read);

// What a technician does next after the update `outcome` stopped with its
// journal unfinished (empty otherwise): where the settings are and how the
// update is finished.
std::string WayBack(const meter::UpdateOutcome& outcome);
// The same for meter `uniqueId`, from its unfinished journal (empty when its
// last update finished).
std::string WayBackOfMeter(const Session& session, std::int32_t uniqueId);

// Says that a step of the update's journal could not be written, when it
// could not: the next program would not know how far the update got.
void SayJournalError(Session& session, const meter::UpdateOutcome& outcome);

}  // namespace app
