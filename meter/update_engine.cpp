#include "meter/update_engine.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "meter/firmware_version.h"
#include "meter/gestion_date.h"
#include "meter/operations_log.h"
#include "meter/parameter_map.h"
#include "meter/programmer_command.h"
#include "meter/restore_plan.h"
#include "meter/settings_table.h"
#include "meter/unique_id_text.h"
#include "platform/utf8_path.h"

namespace meter {
namespace {

using namespace update_pause;

// The update's journal on disk: begun once the backup is saved, moved on as
// each step completes, marked finished at the end. A write that fails after
// the programmer does not stop the update (stopping would do more harm); it
// is said.
class JournalKeeper {
 public:
  explicit JournalKeeper(std::filesystem::path file) : file_(std::move(file)) {}

  bool active() const { return journal_.has_value(); }
  const std::filesystem::path& file() const { return file_; }

  std::string Begin(const UpdateJournal& journal) {
    journal_ = journal;
    return Write();
  }
  void Completed(UpdateStep step) {
    if (!journal_) return;
    journal_->step = step;
    Keep(Write());
  }
  void Finished() {
    if (!journal_) return;
    journal_->step = UpdateStep::Finished;
    journal_->finished = true;
    Keep(Write());
  }
  // An update that never reached the meter leaves nothing to finish.
  void Abandon() {
    if (!journal_) return;
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    journal_.reset();
  }
  const std::string& error() const { return error_; }

 private:
  std::string Write() const { return WriteJournal(file_, *journal_); }
  void Keep(const std::string& error) {
    if (!error.empty()) error_ = error;
  }

  std::filesystem::path file_;
  std::optional<UpdateJournal> journal_;
  std::string error_;
};

class Flow {
 public:
  Flow(UpdateMeter& meter, const UpdatePlan& plan, UpdateFront& front, platform::Clock& clock,
       UpdateOutcome& out, JournalKeeper& journal)
      : meter_(meter), plan_(plan), front_(front), clock_(clock), out_(out), journal_(journal) {
    // An update's journal already holds its backup; the HEX file was checked
    // just now. A finishing journal moves on only from what this run completes.
    if (plan_.kind == UpdateKind::Update) completed_ = UpdateStep::CheckHexFile;
  }

  // From the programmer to the end; the step reached stands in `out_`.
  OperationResult Run() {
    if (plan_.kind == UpdateKind::Finish) {
      if (auto result = FinishUnfinished(); !result.ok()) return result;
      return KeepSettings();
    }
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
  // Entering a step completes the one before it: the journal moves on.
  void Enter(UpdateStep step) {
    if (completed_) journal_.Completed(*completed_);
    completed_ = step;
    out_.reached = step;
    front_.Entering(step);
  }

  void Pause(std::chrono::milliseconds duration) {
    front_.Pausing(out_.reached, duration);
    clock_.pause(duration);
  }

  OperationResult Finish() {
    journal_.Finished();
    out_.reached = UpdateStep::Finished;
    front_.Entering(UpdateStep::Finished);
    return {};
  }

  double VersionBefore() const { return VersionNumerique(BlockOf(*out_.before)).value_or(0); }

  OperationResult Programmer() {
    Enter(UpdateStep::Programmer);
    const platform::ProcessExit exit = meter_.programmer();
    out_.programmerLeft = MeterLeftBy(exit);
    return ProgrammerResult(exit);
  }

  OperationResult FromProgrammer() {
    if (auto result = Programmer(); !result.ok()) return result;
    Enter(UpdateStep::WaitForFirmware);
    Pause(kNewFirmwareStarts);
    return {};
  }

  // Asks the meter whether it answers again, every poll interval, up to the
  // bound; false when it never did.
  bool AwaitMeter() {
    const auto due = clock_.monotonic() + kRestartBound;
    while (!meter_.answers()) {
      if (clock_.monotonic() >= due) return false;
      Pause(kPollInterval);
    }
    return true;
  }

  // A meter programmed from its boot loader: the least pause, then asked
  // until it answers, up to the bound.
  OperationResult ComeBack() {
    Enter(UpdateStep::WaitForFirmware);
    Pause(kNewFirmwareStarts);
    if (AwaitMeter()) return {};
    OperationResult gone;
    gone.outcome = Outcome::LinkAbsent;
    gone.what = GoneWords();
    return gone;
  }

  // The first step after a restart's least pause. A meter that restarts
  // slower than the pause is not on the link yet: nothing of the step reached
  // it, so it is asked until it answers (up to the bound) and the step runs
  // again. A sound restart sends exactly what it always did. A meter that
  // took a frame and then kept silent is a fault, not a restart: it fails at
  // once, with nothing more sent.
  OperationResult AfterRestart(const std::function<OperationResult()>& step) {
    auto result = step();
    if (!NothingReachedTheMeter(result)) return result;
    if (!AwaitMeter()) {
      result.what = GoneWords();
      return result;
    }
    return step();
  }

  static bool NothingReachedTheMeter(const OperationResult& result) {
    return result.changesSent == 0 &&
           (result.outcome == Outcome::LinkAbsent || result.outcome == Outcome::NoAnswer);
  }

  static std::string GoneWords() {
    return "the meter did not answer again within " + std::to_string(kRestartBound.count()) +
           " s of its restart";
  }

  // The block as read first, with the defaults of the new firmware and the
  // programming date, back to the meter; then the factory request, the
  // volume reset and the read of everything.
  // Finishing enters at `from`, the first step its journal has not completed.
  OperationResult WriteBack(UpdateStep from = UpdateStep::Defaults) {
    auto& block = meter_.block;
    auto& operations = meter_.operations;
    if (from <= UpdateStep::WriteBack) {
      Enter(UpdateStep::Defaults);
      block = BlockOf(*out_.before);
      SetDefaultValue(VersionBefore(), block, front_.Defaults());
      EcritDateModification(block, clock_);
      Enter(UpdateStep::WriteBack);
      const auto write = [&operations] { return operations.WriteBlock(SerialNumber::Keep); };
      if (auto result = AfterRestart(write); !result.ok()) return result;
      Pause(kBeforeFactoryRequest);
    }
    if (from <= UpdateStep::FactoryRequest) {
      Enter(UpdateStep::FactoryRequest);
      if (auto result = operations.FactoryValues(); !result.ok()) return result;
    }
    if (from <= UpdateStep::WaitForRestart) {
      Enter(UpdateStep::WaitForRestart);
      Pause(kFactoryValuesWritten);
      Pause(kFirmwareRestarted);
    }
    if (from <= UpdateStep::ResetVolume) {
      Enter(UpdateStep::ResetVolume);
      const auto reset = [&] { return operations.ResetVolume(LocalNow(clock_)); };
      if (auto result = AfterRestart(reset); !result.ok()) return result;
      Pause(kVolumeResetWritten);
    }
    Enter(UpdateStep::ReadBack);
    return meter_.read();
  }

  // An unfinished update: programmed again when its programmer never
  // completed or the meter sits in its boot loader (its firmware does not
  // answer), then the whole write-back; otherwise the write-back from the
  // first step the journal has not completed. The meter is always read again
  // and compared with the journal's backup.
  OperationResult FinishUnfinished() {
    const UpdateStep done = plan_.finishing->step;
    if (done < UpdateStep::Programmer || !meter_.answers()) {
      if (auto result = Programmer(); !result.ok()) return result;
      if (auto result = ComeBack(); !result.ok()) return result;
      return WriteBack();
    }
    const auto next = static_cast<UpdateStep>(static_cast<int>(done) + 1);
    return WriteBack(std::max(next, UpdateStep::Defaults));
  }

  // The meter against the settings to keep; what differs is restored when
  // the front agrees, then verified.
  OperationResult KeepSettings() {
    Enter(UpdateStep::Compare);
    const auto options = UpdateComparison(VersionBefore());
    const BlockImage meterNow = meter_.block.ParamsLus;
    out_.differences = CompareBlocks(meterNow, *out_.before, options);
    DescribeValues(out_.differences, meterNow, *out_.before, plan_.names);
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
  JournalKeeper& journal_;
  std::optional<UpdateStep> completed_;  // the step under way, completed when the next is entered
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

CompareOptions UpdateComparison(double versionBefore) {
  return {UpdateLeaveOut(versionBefore)};
}

std::filesystem::path JournalFileOf(const ChangeRecords& records, std::uint32_t uniqueId) {
  return JournalFile(JournalFolderBeside(records.log.file()), uniqueId);
}

namespace {

// The journal of an update that starts now, naming the backup just saved.
UpdateJournal NewJournal(const UpdateMeter& meter, const UpdatePlan& plan, const BlockImage& before,
                         const std::filesystem::path& backup, std::time_t now) {
  UpdateJournal journal;
  journal.uniqueId = meter.uniqueId;
  journal.serialNumber = BlockOf(before).ReadLongParams(pm::kSerialNumber);
  journal.startedAt = UtcTimestamp(now);
  journal.hexFile = plan.hexFile;
  journal.hexSha256 = FileSha256(plan.hexFile).value_or("");
  journal.firmwareBefore = VersionText(BlockOf(before));
  journal.backup = backup;
  journal.step = UpdateStep::Backup;
  return journal;
}

// Why a new update of the meter whose journal is `file` may not start: its
// last update did not finish, or its journal cannot be read.
std::optional<std::string> UnfinishedRefusal(const std::filesystem::path& file, std::uint32_t id) {
  const auto reading = ReadJournal(file);
  if (!reading.refused.empty())
    return reading.refused +
           "; it may hold an unfinished update: look at it, and move it away to update anew";
  if (reading.journal && !reading.journal->finished) {
    return "the last update of the meter did not finish (its settings from before are in " +
           platform::Utf8FromPath(reading.journal->backup) +
           "); finish it first with dorvane-cli update --id " + UniqueIdText(id) + " '" +
           platform::Utf8FromPath(reading.journal->hexFile) + "'";
  }
  return std::nullopt;
}

}  // namespace

UpdateOutcome RunUpdate(UpdateMeter& meter, const UpdatePlan& plan, UpdateFront& front,
                        const ChangeRecords& records, platform::Clock& clock) {
  UpdateOutcome out;
  const bool update = plan.kind == UpdateKind::Update;
  JournalKeeper journal(JournalFileOf(records, meter.uniqueId));
  std::string journalNotSaved;
  if (update && !plan.hexFile.empty()) {
    // A new update would take its backup from what the cut left: the
    // unfinished one is finished first.
    if (auto refusal = UnfinishedRefusal(journal.file(), meter.uniqueId)) {
      out.reached = UpdateStep::Read;
      out.hexRefused = *refusal;
      return out;
    }
  }
  if (update) {
    front.Entering(UpdateStep::Read);
    out.result = meter.read();
    if (!out.result.ok()) return out;
    out.before = meter.block.ParamsLus;
    out.reached = UpdateStep::Backup;
    front.Entering(UpdateStep::Backup);
  } else {
    out.before = plan.settings;
    // Finishing goes on with the unfinished update's own journal.
    if (plan.finishing) {
      out.reached = plan.finishing->step;
      journalNotSaved = journal.Begin(*plan.finishing);
    }
  }
  ChangeSubject subject{meter.uniqueId, meter.productType, update ? &*out.before : nullptr, {}};
  if (update && !plan.hexFile.empty())
    subject.backedUp = [&](const std::filesystem::path& backup) {
      journalNotSaved = journal.Begin(NewJournal(meter, plan, *out.before, backup, clock.wallTime()));
    };
  const char* operation = plan.operation                      ? plan.operation
                          : plan.kind == UpdateKind::Recovery ? operation::kRecover
                                                              : operation::kUpdate;
  const auto recorded = RecordChange(records, operation, subject, clock.wallTime(), [&]() -> ChangeOutcome {
    OperationResult none;
    none.outcome = Outcome::Busy;  // nothing reached the meter: no entry
    if (!journalNotSaved.empty()) {
      out.backupNotSaved = "the update's journal: " + journalNotSaved;
      return none;
    }
    if (!MayProgram(plan, front, out)) {
      if (update) journal.Abandon();
      return none;
    }
    ChangeOutcome done(Flow(meter, plan, front, clock, out, journal).Run(), meter.block.ParamsLus);
    done.step = std::string(StepName(out.reached));
    if (!update && out.before) done.settingsBefore = *out.before;
    return done;
  });
  out.backup = recorded.backup;
  if (out.backupNotSaved.empty()) out.backupNotSaved = recorded.stopped;
  out.logError = recorded.logError;
  if (journal.active()) out.journal = journal.file();
  out.journalError = journal.error();
  if (recorded.ran() && !recorded.result.busy()) out.result = recorded.result;
  return out;
}

}  // namespace meter
