#include "meter/update_engine.h"

#include "meter/firmware_version.h"
#include "meter/gestion_date.h"
#include "meter/programmer_command.h"
#include "meter/restore_plan.h"
#include "meter/settings_table.h"

namespace meter {
namespace {

using namespace update_pause;

class Flow {
 public:
  Flow(UpdateMeter& meter, const UpdatePlan& plan, UpdateFront& front, platform::Clock& clock, UpdateOutcome& out)
      : meter_(meter), plan_(plan), front_(front), clock_(clock), out_(out) {}

  // From the programmer to the end; the step reached stands in `out_`.
  OperationResult Run() {
    if (plan_.kind == UpdateKind::Update) {
      if (auto result = FromProgrammer(); !result.ok()) return result;
      if (auto result = WriteBack(); !result.ok()) return result;
    } else {
      if (auto result = Programmer(); !result.ok()) return result;
      if (auto result = ComeBack(); !result.ok()) return result;
      if (!out_.before) {
        // Nothing to put back: the meter keeps what it holds.
        Enter(UpdateStep::ReadBack);
        if (auto result = meter_.read(); !result.ok()) return result;
        return Finish();
      }
      if (auto result = WriteBack(); !result.ok()) return result;
    }
    return KeepSettings();
  }

 private:
  void Enter(UpdateStep step) {
    out_.reached = step;
    front_.Entering(step);
  }

  void Pause(std::chrono::milliseconds duration) {
    front_.Pausing(out_.reached, duration);
    clock_.pause(duration);
  }

  OperationResult Finish() {
    out_.reached = UpdateStep::Finished;
    front_.Entering(UpdateStep::Finished);
    return {};
  }

  double VersionBefore() const { return VersionNumerique(BlockOf(*out_.before)).value_or(0); }

  OperationResult Programmer() {
    Enter(UpdateStep::Programmer);
    return ProgrammerResult(meter_.programmer());
  }

  OperationResult FromProgrammer() {
    if (auto result = Programmer(); !result.ok()) return result;
    Enter(UpdateStep::WaitForFirmware);
    Pause(kNewFirmwareStarts);
    return {};
  }

  // A meter programmed from its boot loader: the least pause, then asked
  // until it answers, up to the bound.
  OperationResult ComeBack() {
    Enter(UpdateStep::WaitForFirmware);
    Pause(kNewFirmwareStarts);
    const auto due = clock_.monotonic() + kRestartBound;
    while (!meter_.answers()) {
      if (clock_.monotonic() >= due) {
        OperationResult gone;
        gone.outcome = Outcome::LinkAbsent;
        return gone;
      }
      Pause(kPollInterval);
    }
    return {};
  }

  // The block as read first, with the defaults of the new firmware and the
  // programming date, back to the meter; then the factory request, the
  // volume reset and the read of everything.
  OperationResult WriteBack() {
    auto& block = meter_.block;
    auto& operations = meter_.operations;
    Enter(UpdateStep::Defaults);
    block = BlockOf(*out_.before);
    SetDefaultValue(VersionBefore(), block, front_.Defaults());
    EcritDateModification(block, clock_);
    Enter(UpdateStep::WriteBack);
    if (auto result = operations.WriteBlock(SerialNumber::Keep); !result.ok()) return result;
    Pause(kBeforeFactoryRequest);
    Enter(UpdateStep::FactoryRequest);
    if (auto result = operations.FactoryValues(); !result.ok()) return result;
    Enter(UpdateStep::WaitForRestart);
    Pause(kFactoryValuesWritten);
    Pause(kFirmwareRestarted);
    Enter(UpdateStep::ResetVolume);
    if (auto result = operations.ResetVolume(Maintenant(clock_)); !result.ok()) return result;
    Pause(kVolumeResetWritten);
    Enter(UpdateStep::ReadBack);
    return meter_.read();
  }

  // The meter against the settings to keep; what differs is restored when
  // the front agrees, then verified.
  OperationResult KeepSettings() {
    Enter(UpdateStep::Compare);
    const auto options = UpdateComparison(VersionBefore());
    const BlockImage meterNow = meter_.block.ParamsLus;
    out_.differences = CompareBlocks(meterNow, *out_.before, options);
    if (out_.differences.empty()) {
      out_.settings = SettingsFate::Kept;
      return Finish();
    }
    if (!front_.RestoreDifferences(out_.differences)) {
      out_.settings = SettingsFate::NotRestored;
      return Finish();
    }
    Enter(UpdateStep::Restore);
    const RestorePlan plan = PlanRestoreAfterUpdate(meterNow, *out_.before, front_.Defaults());
    meter_.block.ParamsAEcrire = plan.block.ParamsAEcrire;
    // The factory request set the programming date back to the factory's:
    // this write is the programming.
    EcritDateModification(meter_.block, clock_);
    auto result = meter_.operations.WriteBlock(SerialNumber::Keep);
    // The firmware takes settings written behind its back only at a reset.
    if (result.ok()) result = meter_.operations.Reset();
    if (!result.ok()) return result;
    Enter(UpdateStep::Verify);
    if (result = meter_.read(); !result.ok()) return result;
    if (!CompareBlocks(meter_.block.ParamsLus, *out_.before, options).empty()) {
      result.outcome = Outcome::NotVerified;
      return result;
    }
    out_.settings = SettingsFate::Restored;
    return Finish();
  }

  UpdateMeter& meter_;
  const UpdatePlan& plan_;
  UpdateFront& front_;
  platform::Clock& clock_;
  UpdateOutcome& out_;
};

// The HEX file, then Ctrl-C: both end the update before the meter is touched.
bool MayProgram(const UpdatePlan& plan, UpdateFront& front, UpdateOutcome& out) {
  out.reached = UpdateStep::CheckHexFile;
  front.Entering(UpdateStep::CheckHexFile);
  if (plan.checkHexFile) {
    if (auto refusal = plan.checkHexFile()) {
      out.hexRefused = *refusal;
      return false;
    }
  }
  out.stopped = front.StopWanted();
  return !out.stopped;
}

}  // namespace

CompareOptions UpdateComparison(double versionBefore) { return {UpdateLeaveOut(versionBefore)}; }

UpdateOutcome RunUpdate(UpdateMeter& meter, const UpdatePlan& plan, UpdateFront& front, const ChangeRecords& records,
                        platform::Clock& clock) {
  UpdateOutcome out;
  const bool update = plan.kind == UpdateKind::Update;
  if (update) {
    front.Entering(UpdateStep::Read);
    out.result = meter.read();
    if (!out.result.ok()) return out;
    out.before = meter.block.ParamsLus;
    out.reached = UpdateStep::Backup;
    front.Entering(UpdateStep::Backup);
  } else {
    out.before = plan.settings;
  }
  const ChangeSubject subject{meter.uniqueId, meter.productType, update ? &*out.before : nullptr};
  const auto recorded = RecordChange(records, update ? operation::kUpdate : operation::kRecover, subject,
                                     clock.wallTime(), [&]() -> ChangeOutcome {
                                       if (!MayProgram(plan, front, out)) {
                                         OperationResult none;
                                         none.outcome = Outcome::Busy;  // nothing reached the meter: no entry
                                         return none;
                                       }
                                       ChangeOutcome done(Flow(meter, plan, front, clock, out).Run(),
                                                          meter.block.ParamsLus);
                                       done.step = std::string(StepName(out.reached));
                                       if (!update && out.before) done.settingsBefore = *out.before;
                                       return done;
                                     });
  out.backup = recorded.backup;
  out.backupNotSaved = recorded.stopped;
  out.logError = recorded.logError;
  if (recorded.ran() && !recorded.result.busy()) out.result = recorded.result;
  return out;
}

}  // namespace meter
