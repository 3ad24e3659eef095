#pragma once
// A change that dorvane-cli makes to the chosen meter, as every change to a
// meter is made: the block as read saved to the backup store first, then the
// change through the operation layer, then the operations-log entry. A
// backup that cannot be written stops the change before anything is sent.
#include <functional>
#include <string>

#include "cli/commands.h"
#include "meter/recorded_change.h"

namespace cli {

// `operation` is one of meter::operation; `before` the block as read just
// before (null for a change that stands on no read); `doing` completes
// "while ..." in an error line. A log entry that cannot be appended is a
// warning: the change itself was made.
Outcome MakeRecordedChange(Context& context, const char* operation, const meter::BlockImage* before,
                           const std::string& doing, const std::function<meter::ChangeOutcome()>& change);

// The records of the run: its backup store and operations log.
meter::ChangeRecords RecordsOf(Context& context);

}  // namespace cli
