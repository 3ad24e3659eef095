// recover: a meter left in its boot loader (an update that stopped while
// programming) goes through the update flow entered at the programmer, as
// dorvane's recovery does: fwloader in batch mode finds the boot loader
// already there; once the meter answers with its firmware, its newest backup
// is compared with it and restored, verified (with --restore, or when the
// question on a terminal is answered yes), or named.
#include <ostream>

#include "cli/change_question.h"
#include "cli/commands.h"
#include "cli/confirmation.h"
#include "cli/settings_output.h"
#include "cli/unfinished_update.h"
#include "cli/unique_id.h"
#include "cli/update_front.h"
#include "meter/backup_store.h"
#include "meter/firmware_version.h"
#include "meter/settings_file.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

Outcome FindInBootloader(Context& context, std::uint32_t id) {
  auto& link = context.meter;
  if (auto outcome = link.Own(id); !outcome.ok()) return outcome;
  const auto list = link.Scan();
  for (const auto& line : list.bootloaders)
    if (static_cast<std::uint32_t>(line.uniqueId) == id) return link.ChooseInBootloader(line);
  for (const auto& line : list.lines)
    if (static_cast<std::uint32_t>(line.uniqueId) == id)
      return Fail(Result::NoSuchMeter,
                  "the meter " + IdText(id) +
                      " answers running its firmware, not in its boot loader; use dorvane-cli "
                      "update to program it");
  return Fail(Result::NoSuchMeter,
              "no meter " + IdText(id) +
                  " waits in its boot loader; check its cable and power, and dorvane-cli list");
}

// The newest backup's block, when there is one that reads.
Outcome LoadNewestBackup(Context& context, std::uint32_t id, meter::UpdatePlan& plan) {
  const auto newest = meter::BackupStore(context.environment.backups).newest(id);
  if (!newest) return Done();
  const auto loaded = meter::ReadSettingsFile(newest->path);
  if (!loaded.snapshot)
    return Fail(Result::FileUnreadable, "the backup " + platform::Utf8FromPath(newest->path) +
                                            " cannot be read: " + loaded.error +
                                            "; nothing was sent to the meter");
  plan.settings = loaded.snapshot->block;
  plan.settingsFile = newest->path;
  return Done();
}

// The answer to "restore?": --restore, or a question on a terminal; without
// either the backup is named with the command that restores it.
bool RestoreAnswer(Context& context, const Request& request, const meter::UpdatePlan& plan) {
  if (request.restoreBackup) return true;
  const std::string backup = platform::Utf8FromPath(plan.settingsFile);
  if (context.console().inputIsTerminal &&
      Confirm(context.console(), "Restore the newest backup " + backup + "?", false).ok())
    return true;
  context.console().out << "The newest backup of the meter is " << backup
                        << "; restore it with dorvane-cli restore --id " << IdText(context.meter.selectedId())
                        << " '" << backup << "'\n";
  return false;
}

}  // namespace

Outcome RunRecover(const Request& request, Context& context) {
  const std::uint32_t id = *request.id;  // --id is required
  if (auto refused = RefusedHexFile(context, request.file)) return *refused;
  // An unfinished update is finished with its own journal's backup, not the
  // newest backup (which may have been taken after the cut).
  if (UnfinishedUpdate(context, id)) {
    if (ChooseInBootloader(context, id)) return FinishUnfinished(context, request, true);
    if (auto outcome = context.meter.Select(id); !outcome.ok()) return outcome;
    return FinishUnfinished(context, request, false);
  }
  if (auto outcome = FindInBootloader(context, id); !outcome.ok()) return outcome;
  meter::UpdatePlan plan = CheckedPlan(context, request.file);
  plan.kind = meter::UpdateKind::Recovery;
  if (auto outcome = LoadNewestBackup(context, id, plan); !outcome.ok()) return outcome;
  if (auto outcome = ConfirmChange(context, Command::Recover, request.yes); !outcome.ok()) return outcome;

  auto& out = context.console().out;
  UpdateProgress front(context, [&](const std::vector<meter::Difference>&) {
    out << "The meter " << IdText(id) << " runs firmware " << meter::VersionText(context.meter.block())
        << '\n';
    return RestoreAnswer(context, request, plan);
  });
  auto meter = UpdateMeterOf(context, request.file);
  const auto outcome = RunWatched(context, meter, plan, front);
  if (!outcome.ok()) {
    auto failed = FailedUpdate(context, outcome, "programming its firmware");
    // The update's words after a failed programmer would speak of an update.
    if (failed.result == Result::ProgrammerFailed)
      failed.message = outcome.result.what + " The meter " + IdText(id) +
                       " stays in its boot loader; check the HEX file and run dorvane-cli recover again";
    else if (outcome.reached == meter::UpdateStep::WaitForFirmware)
      failed.message = "the meter " + IdText(id) +
                       " was programmed but does not answer with its firmware after " +
                       std::to_string(meter::kRestartBound.count()) + " s; check it with dorvane-cli list";
    return failed;
  }
  if (outcome.settings != meter::SettingsFate::NotRestored &&
      outcome.settings != meter::SettingsFate::Restored)
    out << "The meter " << IdText(id) << " runs firmware " << meter::VersionText(context.meter.block())
        << '\n';
  if (!plan.settings) {
    out << "No backup of the meter " << IdText(id) << " was found; its settings are the firmware's\n";
  } else if (outcome.settings == meter::SettingsFate::Kept) {
    out << "The meter holds the settings of its newest backup " << platform::Utf8FromPath(plan.settingsFile)
        << '\n';
  } else if (outcome.settings == meter::SettingsFate::Restored) {
    out << "Restored " << outcome.differences.size() << " setting(s) from the backup "
        << platform::Utf8FromPath(plan.settingsFile) << ", verified\n";
    PrintDifferences(outcome.differences, "after programming", "backup", out);
  }
  return Done();
}

}  // namespace cli
