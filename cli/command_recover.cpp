// recover: a meter left in its boot loader (an update that stopped while
// programming) is programmed with a HEX file, as dorvane's recovery does:
// the programmer in batch mode finds the boot loader already there; the meter
// comes back running the firmware, and its newest backup is restored (with
// --restore, or when the question on a terminal is answered yes) or named.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "cli/block_defaults.h"
#include "cli/change_question.h"
#include "cli/commands.h"
#include "cli/confirmation.h"
#include "cli/meter_change.h"
#include "cli/progress.h"
#include "cli/settings_output.h"
#include "cli/unique_id.h"
#include "meter/backup_store.h"
#include "meter/firmware_version.h"
#include "meter/programmer_command.h"
#include "meter/restore_plan.h"
#include "meter/restore_write.h"
#include "meter/settings_file.h"

namespace cli {

namespace {

using std::chrono::seconds;

// How long a programmed meter may take to answer running its firmware.
constexpr int kComeBackSeconds = 10;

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

meter::ChangeOutcome Program(Context& context, const std::string& hexFile) {
  auto& link = context.meter;
  Progress progress(context.console(), "Programming the meter " + IdText(link.selectedId()));
  // The programmer runs from its own folder's view: it is given the file by
  // its absolute path, in the language chosen in config.xml.
  auto start = meter::ProgrammerStartFor(context.environment.programFolder, link.session().UsbId,
                                         std::filesystem::absolute(hexFile).string(), context.config.Language());
  start.arguments.back() += ";batch";
  auto result = meter::ProgrammerResult(context.environment.runProgram(start.program, start.arguments));
  progress.Finish(result.ok());
  return {result, {}};
}

// The meter answering with its firmware again, selected and its block read.
Outcome ComeBack(Context& context, std::uint32_t id) {
  auto& link = context.meter;
  Outcome selected;
  {
    Progress progress(context.console(), "Waiting for the meter " + IdText(id) + " to restart");
    for (int second = 0; second <= kComeBackSeconds; ++second) {
      if (second > 0) context.environment.clock.pause(seconds(1));
      selected = link.Select(id);
      if (selected.ok()) break;
    }
    progress.Finish(selected.ok());
  }
  if (!selected.ok())
    return Fail(Result::MeterStopped, "the meter " + IdText(id) +
                                          " was programmed but does not answer with its "
                                          "firmware after " +
                                          std::to_string(kComeBackSeconds) +
                                          " s; check it with dorvane-cli list");
  return link.ReadBlock();
}

Outcome RestoreBackup(Context& context, const std::filesystem::path& backup) {
  const auto loaded = meter::ReadSettingsFile(backup);
  if (!loaded.snapshot)
    return Fail(Result::FileUnreadable, "the backup " + backup.string() + " cannot be read: " + loaded.error);
  auto& link = context.meter;
  const meter::BlockImage before = link.block().ParamsLus;
  BlockDefaults defaults(link.block());
  const auto plan = meter::PlanRestoreAfterUpdate(before, loaded.snapshot->block, defaults);
  auto outcome =
      MakeRecordedChange(context, meter::operation::kRestore, &before, "restoring its backup", [&] {
        Progress progress(context.console(),
                          "Restoring the backup to the meter " + IdText(link.selectedId()));
        auto written = meter::WriteRestorePlan(link.operations(), link.block(), plan);
        progress.Finish(written.result.ok());
        return written;
      });
  if (!outcome.ok()) return outcome;
  auto& out = context.console().out;
  out << "Restored " << plan.changes.size() << " setting(s) from the backup " << backup.string()
      << ", verified\n";
  auto changes = plan.changes;
  meter::DescribeValues(changes, before, plan.block.ParamsAEcrire, context.names);
  PrintDifferences(changes, "after programming", "backup", out);
  return outcome;
}

}  // namespace

Outcome RunRecover(const Request& request, Context& context) {
  const std::uint32_t id = *request.id;  // --id is required
  if (!std::ifstream(request.file))
    return Fail(Result::FileUnreadable, "cannot read " + request.file + "; check the path and its rights");
  const auto& lookup = context.meter.lookup();
  if (const auto refusal = meter::RefusedHexPath(request.file))
    return Fail(Result::BadUsage, (lookup ? lookup(meter::kLanguage, *refusal, "") : *refusal) +
                                      "; rename the folder or copy the file elsewhere");
  if (auto outcome = FindInBootloader(context, id); !outcome.ok()) return outcome;
  if (auto outcome = ConfirmChange(context, Command::Recover, request.yes); !outcome.ok()) return outcome;
  // fwloader finds the boot loader already there and skips its bootload command.
  std::string programmerSaid;
  auto outcome =
      MakeRecordedChange(context, meter::operation::kRecover, nullptr, "programming its firmware", [&] {
        auto programmed = Program(context, request.file);
        programmerSaid = programmed.result.what;
        return programmed;
      });
  // The program's own words after a failed programmer speak of an update.
  if (outcome.result == Result::ProgrammerFailed)
    outcome.message = programmerSaid + " The meter " + IdText(id) +
                      " stays in its boot loader; check the HEX file and run dorvane-cli recover again";
  if (!outcome.ok()) return outcome;
  if (outcome = ComeBack(context, id); !outcome.ok()) return outcome;
  auto& out = context.console().out;
  out << "The meter " << IdText(id) << " runs firmware " << meter::VersionTexte(context.meter.block())
      << '\n';

  const auto newest = meter::BackupStore(context.environment.backups).newest(id);
  if (!newest) {
    out << "No backup of the meter " << IdText(id) << " was found; its settings are the firmware's\n";
    return Done();
  }
  const std::string backup = newest->path.string();
  if (!request.restoreBackup) {
    if (!context.console().inputIsTerminal ||
        !Confirm(context.console(), "Restore the newest backup " + backup + "?", false).ok()) {
      out << "The newest backup of the meter is " << backup << "; restore it with dorvane-cli restore --id "
          << IdText(id) << " '" << backup << "'\n";
      return Done();
    }
  }
  return RestoreBackup(context, newest->path);
}

}  // namespace cli
