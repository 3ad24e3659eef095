#pragma once
// The firmware update of many meters with one HEX file. A queue of meters and
// `jobs` workers; each worker runs the update flow (update_engine.h) for one
// meter at a time with everything of that meter's own: its lock, its link
// session and block, its backup, its log entry, its journal and its run of
// fwloader. A meter whose last update did not finish is finished from its
// journal, never updated afresh from what the cut left.
//
// The workers are threads of one program. Nothing they share carries a
// meter's state: the link library opens its own handles for every command,
// the meters' locks belong to each open lock file (two workers conflict as
// two programs do), the log is appended under a lock of its own open file,
// and journals and backups are written under names of their own meter.
// Whatever is of one thread only (config.xml's kept document) each worker
// makes for itself through the setup's factories.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meter/link_library.h"
#include "meter/message_lookup.h"
#include "meter/readable_value.h"
#include "meter/recorded_change.h"
#include "meter/update_engine.h"
#include "platform/clock.h"
#include "platform/process_runner.h"

namespace meter {

enum class FleetResult { Done, Failed, NotStarted };
// "done", "failed", "not started".
std::string_view Describe(FleetResult result);
// "kept", "restored", "not restored", "not checked".
std::string_view Describe(SettingsFate fate);

struct FleetMeter {
  std::uint32_t uniqueId = 0;
  // Left in its boot loader by an update that did not finish: programmed
  // again, then its settings put back from the journal's backup.
  bool inBootloader = false;
};

// What became of one meter.
struct FleetRow {
  std::uint32_t uniqueId = 0;
  std::optional<std::int32_t> serialNumber;
  std::string firmwareBefore;  // empty when never read
  std::string firmwareAfter;   // empty unless the update finished
  FleetResult result = FleetResult::NotStarted;
  SettingsFate settings = SettingsFate::NotChecked;
  std::filesystem::path backup;  // the settings from before the update
  std::string message;           // why it failed or was not started; empty when plainly done
  bool finished = false;         // an unfinished update of this meter was finished
  UpdateStep reached = UpdateStep::Read;
  // The meter's update is left unfinished (its journal names the step): the
  // next update of the meter finishes it.
  bool unfinished = false;
  std::string journalError;  // a step of the journal could not be written
  std::string logError;      // the log entry could not be appended
  std::string lockWarning;   // the lock folder could not be used: the meter was not protected
};

// What a program shows of the run. Called from the workers, several at once:
// an implementation keeps its own output whole.
class FleetFront {
 public:
  virtual ~FleetFront() = default;
  virtual void Entering(std::uint32_t uniqueId, UpdateStep step) = 0;
  virtual void Ended(const FleetRow& row) { (void)row; }
  // No meter is started any more (Ctrl-C, a Stop button). The meters under
  // way finish their update: stopped halfway, a meter would be left with a
  // backup and a journal to finish, or half programmed.
  virtual bool StopWanted() { return false; }
};

// What the program lends the workers. Each worker builds its own meter
// stack from it; the functions are called from the workers, several at once.
struct FleetSetup {
  LinkLibrary& link;
  platform::Clock& clock;                      // paused by several workers at once
  const char* program = program::kDorvaneCli;  // the lock's and the log's name for the run
  std::filesystem::path hexFile;               // absolute
  // Why the HEX file cannot be programmed, or nothing.
  std::function<std::optional<std::string>()> checkHexFile;
  // A message lookup of the worker's own.
  std::function<MessageLookup()> lookup;
  // The worker's records (backups and log), with its lookup.
  std::function<ChangeRecords(const MessageLookup&)> records;
  // Runs fwloader on meter `uniqueId` with the HEX file and says how it ended.
  std::function<platform::ProcessExit(std::uint32_t uniqueId)> programmer;
};

struct FleetPlan {
  std::vector<FleetMeter> meters;
  int jobs = 1;  // meters updated at once
  // Without it, no meter is started after the first failure (those under way
  // run to their end).
  bool keepGoing = false;
};

// Updates the plan's meters; one row per meter, in the plan's order.
std::vector<FleetRow> RunFleetUpdate(const FleetPlan& plan, const FleetSetup& setup, FleetFront& front);

// One meter's update, as a worker runs it.
FleetRow UpdateOneOfMany(const FleetMeter& meter, const FleetSetup& setup, FleetFront& front);

}  // namespace meter
