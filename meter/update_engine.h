#pragma once
// The firmware update, one flow for every front: dorvane's window, the
// command line, and the recovery of a meter left in its boot loader (the same
// flow entered at the programmer). The flow reads and backs the meter up,
// lets fwloader rewrite the flash, writes the settings back with the
// defaults the new firmware needs, sends the factory request, resets the
// volume, reads everything again, compares the meter with the block read
// first and restores, verified, what the factory request took.
//
// The front shows the steps and answers the one question of the flow
// (restore the differences?); the questions before it starts (the file, the
// confirmation) stay in the front. The whole run is one recorded change:
// one backup, one log entry that names the step reached.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "meter/factory_defaults.h"
#include "meter/meter_operations.h"
#include "meter/programmer_command.h"
#include "meter/readable_value.h"
#include "meter/recorded_change.h"
#include "meter/settings_compare.h"
#include "meter/update_journal.h"
#include "meter/update_steps.h"
#include "platform/clock.h"
#include "platform/process_runner.h"

namespace meter {

// What each program supplies to show and ask.
class UpdateFront {
 public:
  virtual ~UpdateFront() = default;
  // The flow is about to run `step` (a status line, a progress line).
  virtual void Entering(UpdateStep step) = 0;
  // A pause of `duration` within `step` begins (a countdown).
  virtual void Pausing(UpdateStep step, std::chrono::milliseconds duration) {
    (void)step;
    (void)duration;
  }
  // The meter differs from the settings to keep by `differences`: restore
  // them? The window asks; the command line answers for its options.
  virtual bool RestoreDifferences(const std::vector<Difference>& differences) = 0;
  // What SetDefaultValue asks of the screens.
  virtual DefaultValueScreen& Defaults() = 0;
  // The user asked to stop (Ctrl-C). Honoured only before the programmer:
  // once the flash is being rewritten, stopping would leave the meter worse
  // off than finishing.
  virtual bool StopWanted() { return false; }
};

// The meter the flow works on.
struct UpdateMeter {
  MeterOperations& operations;
  ParameterBlock& block;  // the images `operations` work on
  std::uint32_t uniqueId = 0;
  int productType = 0;
  // Reads the whole block into `block` (a window fills its screens as well).
  std::function<OperationResult()> read;
  // Whether the meter answers with its firmware again, looked for afresh
  // (a sticky time-out cleared, the meter selected).
  std::function<bool()> answers;
  // Runs fwloader on the meter and says how it ended.
  std::function<platform::ProcessExit()> programmer;
};

enum class UpdateKind {
  Update,  // from Read: a meter that runs its firmware
  // From Programmer: a meter in its boot loader, waited for until it answers,
  // then the rest of the update with a backup's settings (or none).
  Recovery,
  // An update a power cut left unfinished: entered at the first step its
  // journal has not completed (programmed again from the programmer when the
  // meter lacks the new firmware or sits in its boot loader), with the
  // journal's backup as the settings to restore.
  Finish,
};

struct UpdatePlan {
  UpdateKind kind = UpdateKind::Update;
  // Recovery: the settings to put back (a backup's block) and its file; none
  // leaves the meter with what it holds.
  std::optional<BlockImage> settings;
  std::filesystem::path settingsFile;
  // Why the HEX file cannot be programmed, or nothing; asked before the meter
  // is sent into its boot loader.
  std::function<std::optional<std::string>()> checkHexFile;
  // The HEX file, named with its SHA-256 in the update's journal; empty keeps
  // no journal.
  std::filesystem::path hexFile;
  // Finish: the unfinished update's journal, checked (JournalDoubt) by the
  // caller; `settings` holds its backup's block.
  std::optional<UpdateJournal> finishing;
  // The log's name for the run (meter::operation); the kind's when null:
  // finishing is logged as the command that did it.
  const char* operation = nullptr;
  // Unit and valve names for the comparison's readable texts.
  ValueNames names = {};
};

// What became of the meter's settings.
enum class SettingsFate { NotChecked, Kept, Restored, NotRestored };

struct UpdateOutcome {
  UpdateStep reached = UpdateStep::Read;  // the step that failed, or Finished
  OperationResult result;                 // the failing step's
  std::filesystem::path backup;           // the backup made for this update
  std::string backupNotSaved;             // why no backup could be made: nothing was sent
  std::string logError;                   // the log entry could not be appended
  std::string hexRefused;                 // why the HEX file was refused: nothing was sent
  bool stopped = false;                   // the user stopped it before the programmer
  std::optional<BlockImage> before;       // the settings to keep, as read or from the backup
  std::vector<Difference> differences;    // what the comparison found (meter left, kept right)
  SettingsFate settings = SettingsFate::NotChecked;
  std::filesystem::path journal;  // the update's journal; empty when none was kept
  std::string journalError;       // a step of the journal could not be written
  // Where the programmer's exit status says it left the meter; Unknown when
  // it did not run.
  MeterLeft programmerLeft = MeterLeft::Unknown;

  bool ran() const { return backupNotSaved.empty() && hexRefused.empty() && !stopped; }
  bool ok() const { return ran() && result.ok() && reached == UpdateStep::Finished; }
};

// Runs the update (or the recovery) of `meter` to its end or its first
// failure. Nothing is sent after a failure.
UpdateOutcome RunUpdate(UpdateMeter& meter, const UpdatePlan& plan, UpdateFront& front,
                        const ChangeRecords& records, platform::Clock& clock);

// The journal of `uniqueId`'s updates kept beside `records`' log.
std::filesystem::path JournalFileOf(const ChangeRecords& records, std::uint32_t uniqueId);

// The settings the comparison leaves out after an update from firmware
// `versionBefore`: what the update itself sets.
CompareOptions UpdateComparison(double versionBefore);

}  // namespace meter
