// update: the firmware update that keeps the settings, run by the update flow
// of meter/update_engine.h (the same steps as dorvane's). This file holds the
// command's part: the meter chosen and the question, the progress lines, and
// what is printed at the end.
#include <ostream>

#include "cli/change_question.h"
#include "cli/commands.h"
#include "cli/operation_outcome.h"
#include "cli/settings_output.h"
#include "cli/unfinished_update.h"
#include "cli/unique_id.h"
#include "cli/update_front.h"
#include "meter/firmware_version.h"

namespace cli {

Outcome RunUpdate(const Request& request, Context& context) {
  if (request.all || request.ids.size() > 1 || request.json) return RunUpdateMany(request, context);
  if (auto refused = RefusedHexFile(context, request.file)) return *refused;
  auto& link = context.meter;
  // A meter whose last update did not finish is finished, from its boot
  // loader if the cut left it there, rather than updated from what the cut left.
  if (request.id && UnfinishedUpdate(context, *request.id) && ChooseInBootloader(context, *request.id))
    return FinishUnfinished(context, request, true);
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (UnfinishedUpdate(context, link.selectedId())) return FinishUnfinished(context, request, false);
  if (auto outcome = ConfirmChange(context, Command::Update, request.yes); !outcome.ok()) return outcome;

  // A shell has nobody to ask: whatever the factory request took goes back.
  UpdateProgress front(context, [](const auto&) { return true; });
  auto meter = UpdateMeterOf(context, request.file);
  const auto outcome = RunWatched(context, meter, CheckedPlan(context, request.file), front);
  if (outcome.reached == meter::UpdateStep::Read && !outcome.result.ok()) {
    auto failed = FromOperation(outcome.result, link.lookup(), link.selectedId(), "reading its settings");
    failed.message += ". The update was not started";
    return failed;
  }
  if (!outcome.ok()) return FailedUpdate(context, outcome, "updating its firmware");

  auto& out = context.console().out;
  out << "The meter " << IdText(link.selectedId()) << " runs firmware " << meter::VersionText(link.block())
      << " (was " << meter::VersionText(meter::BlockOf(*outcome.before)) << ")\n";
  if (outcome.settings == meter::SettingsFate::Kept) {
    out << "Settings kept\n";
  } else {
    out << "Restored from the backup after the factory request:\n";
    PrintDifferences(outcome.differences, "after update", "backup", out);
  }
  return Done();
}

}  // namespace cli
