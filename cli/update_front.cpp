#include "cli/update_front.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "cli/meter_change.h"
#include "cli/operation_outcome.h"
#include "cli/unfinished_update.h"
#include "cli/unique_id.h"
#include "meter/hex_file_check.h"
#include "meter/programmer_command.h"
#include "meter/version.h"
#include "platform/utf8_path.h"

namespace cli {

UpdateProgress::UpdateProgress(Context& context,
                               std::function<bool(const std::vector<meter::Difference>&)> restore)
    : context_(context), restore_(std::move(restore)) {}

void UpdateProgress::Entering(meter::UpdateStep step) {
  if (line_) line_->Finish(true);
  line_.reset();
  if (step == meter::UpdateStep::Finished) return;
  std::string what(meter::Describe(step));
  what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
  line_ =
      std::make_unique<Progress>(context_.console(), what + " (" + IdText(context_.meter.selectedId()) + ")");
}

bool UpdateProgress::RestoreDifferences(const std::vector<meter::Difference>& differences) {
  if (line_) line_->Finish(true);
  line_.reset();
  return restore_(differences);
}

meter::DefaultValueScreen& UpdateProgress::Defaults() {
  // Taken from the block as it stands when asked: the block read first for
  // the write-back, the meter after the update for the restore.
  defaults_.emplace(context_.meter.block());
  return *defaults_;
}

bool UpdateProgress::StopWanted() {
  return context_.environment.interrupted();
}

meter::UpdateMeter UpdateMeterOf(Context& context, const std::string& hexFile) {
  auto& link = context.meter;
  meter::UpdateMeter meter{
      link.operations(), link.block(), link.selectedId(), meter::kDorvaneProductType, {}, {}, {}};
  meter.read = [&link] { return link.operations().ReadBlock(); };
  const auto id = link.selectedId();
  meter.answers = [&link, id] { return link.Select(id).ok(); };
  meter.programmer = [&context, &link, hexFile] {
    // The programmer is given the file by its absolute path, in the language
    // chosen in config.xml; batch mode reports through its exit status.
    auto start = meter::ProgrammerStartFor(
        context.environment.programFolder, link.session().UsbId,
        platform::Utf8FromPath(std::filesystem::absolute(platform::PathFromUtf8(hexFile))),
        context.config.Language());
    start.arguments.back() += ";batch";
    return context.environment.runProgram(start.program, start.arguments);
  };
  return meter;
}

meter::UpdatePlan CheckedPlan(Context& context, const std::string& hexFile) {
  meter::UpdatePlan plan;
  plan.hexFile = std::filesystem::absolute(platform::PathFromUtf8(hexFile));
  plan.names = context.names;
  plan.checkHexFile = [&context, file = std::filesystem::absolute(platform::PathFromUtf8(hexFile))] {
    return meter::HexFileRefusal(file, context.environment.programFolder);
  };
  return plan;
}

meter::UpdateOutcome RunWatched(Context& context, meter::UpdateMeter& meter, const meter::UpdatePlan& plan,
                                UpdateProgress& front) {
  context.environment.watchInterrupts(true);
  auto outcome = meter::RunUpdate(meter, plan, front, RecordsOf(context), context.environment.clock);
  context.environment.watchInterrupts(false);
  if (!outcome.logError.empty())
    context.console().err << kProgram << ": warning: the update was made but not logged: " << outcome.logError
                          << '\n';
  if (!outcome.journalError.empty())
    context.console().err << kProgram << ": warning: a step of the update journal could not be written: "
                          << outcome.journalError << '\n';
  // The flow asks for Ctrl-C only before the programmer; one that came later
  // is told here.
  if (!outcome.stopped && outcome.reached > meter::UpdateStep::CheckHexFile &&
      context.environment.interrupted())
    context.console().err << kProgram << ": Ctrl-C came once the programmer had started; the update went on "
                          << "to its end so that the meter is not left half done\n";
  return outcome;
}

Outcome FailedUpdate(Context& context, const meter::UpdateOutcome& outcome, const std::string& doing) {
  const auto id = context.meter.selectedId();
  if (!outcome.backupNotSaved.empty())
    return Fail(Result::OutputFailed,
                "the backup of the meter could not be written (" + outcome.backupNotSaved +
                    "); nothing was sent to the meter. Free some space or check the rights "
                    "of " +
                    platform::Utf8FromPath(context.environment.backups));
  if (!outcome.hexRefused.empty())
    return Fail(Result::FileUnreadable, outcome.hexRefused + "; nothing was sent to the meter " + IdText(id));
  if (outcome.stopped)
    return Fail(Result::NotConfirmed,
                "stopped by Ctrl-C before the programmer started; nothing was sent to the "
                "meter " +
                    IdText(id));
  auto failed = FromOperation(outcome.result, context.meter.lookup(), id,
                              doing + " (" + std::string(meter::Describe(outcome.reached)) + ")");
  // Once the meter was sent into its boot loader, the settings live in the
  // backup and the journal knows how far the update got.
  if (outcome.reached >= meter::UpdateStep::Programmer && !outcome.backup.empty()) {
    failed.message +=
        ". Its settings from before the update are in " + platform::Utf8FromPath(outcome.backup);
    if (const auto journal = UnfinishedUpdate(context, id))
      failed.message += "; finish the update with " + FinishCommand(id) + " '" +
                        platform::Utf8FromPath(journal->hexFile) + "'";
    else
      failed.message += "; put them back with dorvane-cli restore --id " + IdText(id) + " '" +
                        platform::Utf8FromPath(outcome.backup) + "'";
  }
  return failed;
}

std::optional<Outcome> RefusedHexFile(Context& context, const std::string& file) {
  if (!std::ifstream(platform::PathFromUtf8(file)))
    return Fail(Result::FileUnreadable, "cannot read " + file + "; check the path and its rights");
  const auto& lookup = context.meter.lookup();
  if (const auto refusal = meter::RefusedHexPath(file))
    return Fail(Result::BadUsage, (lookup ? lookup(meter::kLanguage, *refusal, "") : *refusal) +
                                      "; rename the folder or copy the file elsewhere");
  return std::nullopt;
}

}  // namespace cli
