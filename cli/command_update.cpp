// update: the firmware update of the main program that keeps the settings.
// The block is read and backed up; the programmer rewrites the flash (batch
// mode, its exit status read); the steps after it write the settings back
// with the defaults the new firmware needs, send the factory-values request
// and reset the volume, as dorvane's update does; then the meter is compared
// with the backup, leaving out what the defaults, the dates and the volume
// reset set, and whatever the factory request took is restored from the
// backup, verified, without that request.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "cli/block_defaults.h"
#include "cli/change_question.h"
#include "cli/commands.h"
#include "cli/meter_change.h"
#include "cli/progress.h"
#include "cli/settings_output.h"
#include "cli/unique_id.h"
#include "config/message_keys.h"
#include "meter/firmware_version.h"
#include "meter/gestion_date.h"
#include "meter/programmer_command.h"
#include "meter/restore_write.h"
#include "meter/settings_compare.h"

namespace cli {

namespace {

using std::chrono::seconds;

class Update {
 public:
  Update(const Request& request, Context& context, const meter::BlockImage& before)
      : request_(request), context_(context), link_(context.meter), before_(before) {}

  meter::ChangeOutcome Run() {
    if (auto result = Program(); !result.ok()) return result;
    Pause(seconds(4));
    if (auto result = WriteSettingsBack(); !result.ok()) return result;
    auto result = KeepTheSettings();
    return {result, link_.block().ParamsLus};
  }

  // What the comparison with the backup found and put back.
  std::vector<meter::Difference> restored;

 private:
  meter::OperationResult Program() {
    Progress progress(context_.console(), "Programming the meter " + IdText(link_.selectedId()));
    // The programmer is given the file by its absolute path, in the language
    // chosen in config.xml.
    auto start = meter::ProgrammerStartFor(context_.environment.programFolder, link_.session().UsbId,
                                           std::filesystem::absolute(request_.file).string(),
                                           context_.config.Language());
    start.arguments.back() += ";batch";
    auto result = meter::ProgrammerResult(context_.environment.runProgram(start.program, start.arguments));
    progress.Finish(result.ok());
    return result;
  }

  // dorvane's steps 8 to 19 after the programmer.
  meter::OperationResult WriteSettingsBack() {
    Progress progress(context_.console(), "Writing the settings back");
    auto& block = link_.block();
    auto& operations = link_.operations();
    block = meter::BlockOf(before_);
    BlockDefaults defaults(block);
    meter::SetDefaultValue(versionBefore(), block, defaults);
    meter::EcritDateModification(block, context_.environment.clock);
    auto result = operations.WriteBlock(meter::SerialNumber::Keep);
    if (result.ok()) {
      Pause(seconds(1));
      result = operations.FactoryValues();
    }
    if (result.ok()) {
      Pause(seconds(5));
      result = operations.ResetVolume(meter::Maintenant(context_.environment.clock));
    }
    if (result.ok()) {
      Pause(seconds(2));
      result = operations.ReadBlock();
    }
    progress.Finish(result.ok());
    return result;
  }

  // The backup's settings where the factory request took them.
  meter::OperationResult KeepTheSettings() {
    const auto after = link_.block().ParamsLus;
    restored = meter::CompareBlocks(before_, after, {meter::UpdateLeaveOut(versionBefore())});
    meter::DescribeValues(restored, before_, after, context_.names);
    if (restored.empty()) return {};
    Progress progress(context_.console(), "Restoring the settings from the backup");
    BlockDefaults defaults(link_.block());
    const auto plan = meter::PlanRestoreAfterUpdate(after, before_, defaults);
    auto written = meter::WriteRestorePlan(link_.operations(), link_.block(), plan);
    if (written.result.ok()) {
      Pause(seconds(5));
      written.result = link_.operations().ReadBlock();
    }
    progress.Finish(written.result.ok());
    return written.result;
  }

  double versionBefore() const { return meter::VersionNumerique(meter::BlockOf(before_)).value_or(0); }
  void Pause(seconds duration) { context_.environment.clock.pause(duration); }

  const Request& request_;
  Context& context_;
  MeterLink& link_;
  const meter::BlockImage& before_;
};

}  // namespace

Outcome RunUpdate(const Request& request, Context& context) {
  if (!std::ifstream(request.file))
    return Fail(Result::FileUnreadable, "cannot read " + request.file + "; check the path and its rights");
  const auto& lookup = context.meter.lookup();
  if (const auto refusal = meter::RefusedHexPath(request.file))
    return Fail(Result::BadUsage, (lookup ? lookup(meter::kLanguage, *refusal, "") : *refusal) +
                                      "; rename the folder or copy the file elsewhere");
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) {
    return outcome;
  }
  // What goes back to the meter afterwards is what this read finds: without
  // it, the programmer must not run.
  if (auto outcome = link.ReadBlock(); !outcome.ok()) {
    outcome.message += ". The update was not started";
    return outcome;
  }
  if (auto outcome = ConfirmChange(context, Command::Update, request.yes); !outcome.ok()) return outcome;
  const meter::BlockImage before = link.block().ParamsLus;
  Update update(request, context, before);
  auto outcome = MakeRecordedChange(context, meter::operation::kUpdate, &before, "updating its firmware",
                                    [&] { return update.Run(); });
  if (!outcome.ok()) return outcome;
  auto& out = context.console().out;
  out << "The meter " << IdText(link.selectedId()) << " runs firmware " << meter::VersionTexte(link.block())
      << " (was " << meter::VersionTexte(meter::BlockOf(before)) << ")\n";
  if (update.restored.empty()) {
    out << "Settings kept\n";
  } else {
    out << "Restored from the backup after the factory request:\n";
    PrintDifferences(update.restored, "backup", "after update", out);
  }
  return outcome;
}

}  // namespace cli
