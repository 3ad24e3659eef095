// restore: a settings file written to the meter, verified, as a recorded
// change; --dry-run shows what would change and writes nothing.
#include <ostream>

#include "cli/change_question.h"
#include "cli/commands.h"
#include "cli/meter_change.h"
#include "cli/progress.h"
#include "cli/settings_input.h"
#include "cli/settings_output.h"
#include "cli/unique_id.h"
#include "meter/block_defaults.h"
#include "meter/restore_plan.h"
#include "meter/restore_write.h"

namespace cli {

namespace {

// Runs the write under a progress display titled with the meter's id. The display is finished with
// the write's own result before the outcome goes back, so a failed write is not shown as a
// completed one.
meter::ChangeOutcome WritePlan(MeterLink& link, const meter::RestorePlan& plan, Console& console) {
  Progress progress(console, "Writing the meter " + IdText(link.selectedId()));
  auto outcome = meter::WriteRestorePlan(link.operations(), link.block(), plan);
  progress.Finish(outcome.result.ok());
  return outcome;
}

}  // namespace

Outcome RunRestore(const Request& request, Context& context) {
  const auto loaded = LoadSettings(request.file);
  if (!loaded.snapshot) return loaded.outcome;
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = link.ReadBlock(); !outcome.ok()) return outcome;
  // Kept by value because link.block() is handed on to the write later, while this image must go
  // on showing what the meter held before: it is the base of the plan and the state given to
  // MakeRecordedChange.
  const meter::BlockImage before = link.block().ParamsLus;
  meter::BlockDefaults defaults(link.block());
  const auto plan = meter::PlanRestore(before, loaded.snapshot->block, {request.withSerial}, defaults);

  auto& out = context.console().out;
  for (const auto& note : plan.notes) out << note << '\n';
  // A copy, since DescribeValues fills in readable texts for printing and the plan that gets
  // written stays const.
  auto changes = plan.changes;
  meter::DescribeValues(changes, before, plan.block.ParamsAEcrire, context.names);
  PrintDifferences(changes, "meter", "file", out);
  // Tested before --dry-run, so a dry run ends with Done when the meter already matches and with
  // Differences only when something would change.
  if (plan.changes.empty()) {
    out << "The meter " << IdText(link.selectedId())
        << " already holds the file's settings; nothing to write\n";
    return Done();
  }
  if (request.dryRun) return {Result::Differences, {}};
  // Asked after the differences are printed, so the answer is given with the list of changes in
  // view.
  if (auto outcome = ConfirmChange(context, Command::Restore, request.yes); !outcome.ok()) return outcome;
  auto outcome = MakeRecordedChange(context, meter::operation::kRestore, &before, "writing its settings",
                                    [&] { return WritePlan(link, plan, context.console()); });
  if (outcome.ok())
    out << "Restored " << plan.changes.size() << " setting(s) of the meter " << IdText(link.selectedId())
        << " from " << request.file << ", verified\n";
  return outcome;
}

}  // namespace cli
