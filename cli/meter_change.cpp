/*
 * Wraps a change to the selected meter in the backup and the log entry that go with it, and turns
 * what happened into the command's outcome. The caller passes the change as a function, so that
 * RecordChange decides whether it runs at all. A meter must have been selected first, because its
 * id and product type identify the records.
 */
#include "cli/meter_change.h"

#include <ostream>

#include "cli/operation_outcome.h"
#include "platform/utf8_path.h"

namespace cli {

meter::ChangeRecords RecordsOf(Context& context) {
  return {meter::BackupStore(context.environment.backups),
          meter::OperationsLog(context.environment.operationsLog), meter::program::kDorvaneCli,
          context.meter.lookup(), context.names};
}

Outcome MakeRecordedChange(Context& context, const char* operation, const meter::BlockImage* before,
                           const std::string& doing, const std::function<meter::ChangeOutcome()>& change) {
  auto& link = context.meter;
  const meter::ChangeSubject subject{link.selectedId(), link.selected().productType, before, {}};
  const auto recorded = meter::RecordChange(RecordsOf(context), operation, subject,
                                            context.environment.clock.wallTime(), change);
  // A change that did not run has no result of its own, so this test comes before recorded.result
  // is used.
  if (!recorded.ran())
    return Fail(Result::OutputFailed,
                "the backup of the meter could not be written (" + recorded.stopped +
                    "); nothing was sent to the meter. Free some space or check the rights "
                    "of " +
                    platform::Utf8FromPath(context.environment.backups));
  if (!recorded.logError.empty())
    context.console().err << kProgram
                          << ": warning: the change was made but not logged: " << recorded.logError << '\n';
  return FromOperation(recorded.result, link.lookup(), link.selectedId(), doing);
}

}  // namespace cli
