#include "cli/unfinished_update.h"

#include <ostream>

#include "cli/change_question.h"
#include "cli/operation_outcome.h"
#include "cli/settings_output.h"
#include "cli/unique_id.h"
#include "cli/update_front.h"
#include "meter/firmware_version.h"
#include "meter/operations_log.h"
#include "meter/parameter_map.h"
#include "meter/settings_file.h"
#include "meter/unfinished_update.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

std::filesystem::path JournalOf(Context& context, std::uint32_t id) {
  return meter::JournalFile(meter::JournalFolderBeside(context.environment.operationsLog), id);
}

// Where a failed programmer left the meter: its exit status says, and only a
// programmer that ended without one leaves a guess.
std::string WhereLeft(const meter::UpdateOutcome& outcome, bool inBootloader) {
  switch (outcome.programmerLeft) {
    case meter::MeterLeft::InBootloader:
      return " stays in its boot loader";
    case meter::MeterLeft::AsItWas:
      return inBootloader ? " stays in its boot loader" : " still runs its firmware";
    case meter::MeterLeft::Programmed:
    case meter::MeterLeft::Unknown:
      break;
  }
  return inBootloader ? " stays in its boot loader" : " may be waiting in its boot loader";
}

// The serial number the meter holds, read now; a meter in its boot loader
// cannot say it, and the journal's own stands.
std::optional<Outcome> SerialNumberNow(Context& context, bool inBootloader, std::int32_t& serial) {
  if (inBootloader) return std::nullopt;
  auto& link = context.meter;
  if (auto result = link.operations().ReadBlock(); !result.ok())
    return FromOperation(result, link.lookup(), link.selectedId(), "reading its settings");
  serial = link.block().ReadLongParams(meter::pm::kSerialNumber);
  return std::nullopt;
}

void PrintFinished(Context& context, const meter::UpdateJournal& journal,
                   const meter::UpdateOutcome& outcome) {
  auto& out = context.console().out;
  const auto id = context.meter.selectedId();
  out << "The meter " << IdText(id) << " runs firmware " << meter::VersionText(context.meter.block())
      << " (was " << journal.firmwareBefore << "); its unfinished update is finished\n";
  if (outcome.settings == meter::SettingsFate::Kept) {
    out << "Settings kept, as in the backup " << platform::Utf8FromPath(journal.backup) << '\n';
  } else {
    out << "Restored " << outcome.differences.size() << " setting(s) from the backup "
        << platform::Utf8FromPath(journal.backup) << ", verified:\n";
    PrintDifferences(outcome.differences, "after the cut", "backup", out);
  }
}

// Finishes `journal`'s update of the chosen meter (running its firmware, or in
// its boot loader when `inBootloader`) for `request`: programmed again with
// `hexFile` when it lacks the new firmware, then the journal's backup
// restored, verified.
Outcome FinishUpdate(Context& context, const Request& request, meter::UpdateJournal journal,
                     bool inBootloader) {
  const auto id = journal.uniqueId;
  std::int32_t serial = journal.serialNumber;
  if (auto failed = SerialNumberNow(context, inBootloader, serial)) return *failed;
  const auto hexFile = std::filesystem::absolute(platform::PathFromUtf8(request.file));
  meter::UpdatePlan plan = CheckedPlan(context, platform::Utf8FromPath(hexFile));
  const auto planning = meter::PlanFinish(journal, JournalOf(context, id), serial, hexFile, plan);
  if (!planning.note.empty()) context.console().err << kProgram << ": note: " << planning.note << '\n';
  if (!planning.refused.empty())
    return Fail(Result::FileUnreadable, planning.refused + "; nothing was sent to the meter");
  context.console().err << kProgram << ": the last update of the meter " << IdText(id)
                        << " did not finish (after " << meter::StepName(journal.step)
                        << "); finishing it with the backup " << platform::Utf8FromPath(journal.backup)
                        << '\n';
  plan.operation =
      request.command == Command::Recover ? meter::operation::kRecover : meter::operation::kUpdate;
  // Finishing restores the settings from before the update: nothing to ask.
  UpdateProgress front(context, [](const auto&) { return true; });
  auto meter = UpdateMeterOf(context, platform::Utf8FromPath(hexFile));
  const auto outcome = RunWatched(context, meter, plan, front);
  if (!outcome.ok()) {
    auto failed = FailedUpdate(context, outcome, "finishing its update");
    if (failed.result == Result::ProgrammerFailed)
      failed.message = outcome.result.what + " The meter " + IdText(id) + WhereLeft(outcome, inBootloader);
    if (outcome.backupNotSaved.empty() && outcome.hexRefused.empty() && !outcome.stopped)
      failed.message += ". Its settings from before the update are in " +
                        platform::Utf8FromPath(journal.backup) + "; finish the update with " +
                        FinishCommand(id) + " '" + platform::Utf8FromPath(hexFile) + "'";
    return failed;
  }
  PrintFinished(context, journal, outcome);
  return Done();
}

}  // namespace

std::optional<meter::UpdateJournal> UnfinishedUpdate(Context& context, std::uint32_t id) {
  return meter::UnfinishedUpdate(JournalOf(context, id));
}

bool ChooseInBootloader(Context& context, std::uint32_t id) {
  for (const auto& line : context.meter.Scan().bootloaders) {
    if (static_cast<std::uint32_t>(line.uniqueId) != id) continue;
    context.meter.ChooseInBootloader(line);
    return true;
  }
  return false;
}

Outcome FinishUnfinished(Context& context, const Request& request, bool inBootloader) {
  const auto id = context.meter.selectedId();
  const auto journal = UnfinishedUpdate(context, id);
  if (!journal) return Fail(Result::NoSuchMeter, "the meter " + IdText(id) + " has no unfinished update");
  if (auto outcome = ConfirmChange(context, request.command, request.yes); !outcome.ok()) return outcome;
  return FinishUpdate(context, request, *journal, inBootloader);
}

std::string FinishCommand(std::uint32_t id) {
  return std::string(kProgram) + " update --id " + IdText(id);
}

void NoticeUnfinished(Context& context, std::uint32_t id) {
  const auto journal = UnfinishedUpdate(context, id);
  if (!journal) return;
  context.console().err << kProgram << ": note: the last firmware update of the meter " << IdText(id)
                        << " did not finish (after " << meter::StepName(journal->step) << "); finish it with "
                        << FinishCommand(id) << " " << platform::Utf8FromPath(journal->hexFile) << '\n';
}

}  // namespace cli
