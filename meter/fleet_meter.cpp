// One meter of an update of many: its own lock, link session, block and
// records, the update flow run on them, and the row that says how it went.
#include "meter/block_defaults.h"
#include "meter/dorvane.h"
#include "meter/firmware_version.h"
#include "meter/fleet_update.h"
#include "meter/meter_connection.h"
#include "meter/meter_operations.h"
#include "meter/multiusb.h"
#include "meter/parameter_map.h"
#include "meter/session_state.h"
#include "meter/settings_file.h"
#include "meter/settings_table.h"
#include "meter/unfinished_update.h"
#include "meter/version.h"
#include "platform/meter_lock.h"
#include "platform/prompter.h"

namespace meter {

namespace {

// The meter layer's message boxes have nobody to show them to: the row says
// what went wrong instead.
class NoMessages : public platform::Prompter {
 public:
  platform::Answer show(const platform::Message&) override { return platform::Answer::Ok; }
  std::optional<std::string> openFile(const platform::FileDialog&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const platform::FileDialog&) override { return std::nullopt; }
};

// The link to one meter, of this worker alone.
struct OwnStack {
  OwnStack(const FleetSetup& setup, const FleetMeter& meter)
      : lookup(setup.lookup()),
        connection(session, messages, lookup, setup.link, setup.clock),
        operations(connection.operations()),
        block(connection.block()),
        records(setup.records(lookup)) {
    session.UsbId = static_cast<std::int32_t>(meter.uniqueId);
    session.connected = !meter.inBootloader;
  }

  MessageLookup lookup;
  SessionState session;
  NoMessages messages;
  MeterConnection connection;
  MeterOperations& operations;
  ParameterBlock& block;
  ChangeRecords records;
};

// Whether meter `id` runs its firmware again, asked of the driver's list
// only: a version request, as a device scan sends, would go to every meter
// and take the replies the other workers wait for.
bool Listed(LinkLibrary& link, std::uint32_t id) {
  const auto count = link.USB_GetDeviceCount();
  for (std::int32_t position = 0; position < count && position < 127; ++position)
    if (static_cast<std::uint32_t>(link.USB_GetDeviceUniqueID(position)) == id) return true;
  return false;
}

class RowFront : public UpdateFront {
 public:
  RowFront(FleetFront& front, std::uint32_t id, ParameterBlock& block)
      : front_(front), id_(id), block_(block) {}
  void Entering(UpdateStep step) override { front_.Entering(id_, step); }
  // Nobody to ask: whatever the factory request took goes back, as the
  // command line does for one meter.
  bool RestoreDifferences(const std::vector<Difference>&) override { return true; }
  DefaultValueScreen& Defaults() override {
    defaults_.emplace(block_);
    return *defaults_;
  }
  // A stop of the run starts no further meter (fleet_update.h): this one
  // goes on to its end.

 private:
  FleetFront& front_;
  std::uint32_t id_;
  ParameterBlock& block_;
  std::optional<BlockDefaults> defaults_;
};

FleetRow Failed(FleetRow row, std::string message) {
  row.result = FleetResult::Failed;
  row.message = std::move(message);
  return row;
}

// The plan that finishes `journal`'s update, or why it cannot be followed
// (in `row`, failed, with nothing sent).
std::optional<UpdatePlan> FinishPlan(OwnStack& stack, const FleetSetup& setup, const FleetMeter& meter,
                                     UpdateJournal journal, FleetRow& row) {
  row.finished = true;
  row.firmwareBefore = journal.firmwareBefore;
  row.backup = journal.backup;
  std::int32_t serial = journal.serialNumber;
  // A meter in its boot loader cannot say its serial number: the journal's stands.
  if (!meter.inBootloader) {
    if (const auto read = stack.operations.ReadBlock(); !read.ok()) {
      row = Failed(row, "reading its settings: " + Describe(read, stack.lookup));
      return std::nullopt;
    }
    serial = stack.block.ReadLongParams(pm::kSerialNumber);
  }
  row.serialNumber = serial;
  UpdatePlan plan;
  const auto planning =
      PlanFinish(journal, JournalFileOf(stack.records, meter.uniqueId), serial, setup.hexFile, plan);
  if (!planning.refused.empty()) {
    row = Failed(row, planning.refused + "; nothing was sent to it");
    return std::nullopt;
  }
  plan.operation = operation::kUpdate;
  return plan;
}

// The row of a flow that ran (or was refused) on the meter.
FleetRow RowOf(FleetRow row, const UpdateOutcome& outcome, const OwnStack& stack) {
  row.reached = outcome.reached;
  row.settings = outcome.settings;
  row.journalError = outcome.journalError;
  row.logError = outcome.logError;
  if (!outcome.backup.empty()) row.backup = outcome.backup;
  if (outcome.before && !row.finished) {
    const auto before = BlockOf(*outcome.before);
    row.serialNumber = before.ReadLongParams(pm::kSerialNumber);
    row.firmwareBefore = VersionText(before);
  }
  if (const auto reading =
          ReadJournal(outcome.journal.empty() ? JournalFileOf(stack.records, row.uniqueId) : outcome.journal);
      reading.journal && !reading.journal->finished)
    row.unfinished = true;
  if (outcome.ok()) {
    row.result = FleetResult::Done;
    row.firmwareAfter = VersionText(stack.block);
    if (row.finished) row.message = "its unfinished update is finished";
    return row;
  }
  if (!outcome.backupNotSaved.empty())
    return Failed(row,
                  "the backup could not be written (" + outcome.backupNotSaved + "); nothing was sent to it");
  if (!outcome.hexRefused.empty()) return Failed(row, outcome.hexRefused + "; nothing was sent to it");
  return Failed(
      row, std::string(meter::Describe(outcome.reached)) + ": " + Describe(outcome.result, stack.lookup));
}

}  // namespace

FleetRow UpdateOneOfMany(const FleetMeter& meter, const FleetSetup& setup, FleetFront& front) {
  FleetRow row;
  row.uniqueId = meter.uniqueId;
  // The lock comes before anything is sent: another program's exchange would
  // take this one's replies, and this one's its.
  auto lock = platform::MeterLock::Take(meter.uniqueId, setup.program);
  if (lock.state() == platform::MeterLock::State::InUse)
    return Failed(row, "in use by " + platform::Describe(lock.holder()) + "; nothing was sent to it");
  if (lock.state() == platform::MeterLock::State::Failed) row.lockWarning = lock.error();

  OwnStack stack(setup, meter);
  const auto reading = ReadJournal(JournalFileOf(stack.records, meter.uniqueId));
  UpdatePlan plan;
  if (reading.journal && !reading.journal->finished) {
    auto finish = FinishPlan(stack, setup, meter, *reading.journal, row);
    if (!finish) return row;
    plan = std::move(*finish);
  } else if (meter.inBootloader) {
    return Failed(row,
                  "it waits in its boot loader with no unfinished update to finish; nothing was sent to it");
  }
  plan.hexFile = setup.hexFile;
  plan.checkHexFile = setup.checkHexFile;
  plan.names = stack.records.names;

  UpdateMeter updated{stack.operations, stack.block, meter.uniqueId, kDorvaneProductType, {}, {}, {}};
  updated.read = [&stack] { return stack.operations.ReadBlock(); };
  updated.answers = [&stack, &setup, id = meter.uniqueId] {
    if (!Listed(setup.link, id)) return false;
    stack.session.TimeOut = false;
    stack.session.connected = true;
    return true;
  };
  updated.programmer = [&setup, id = meter.uniqueId] { return setup.programmer(id); };
  RowFront rowFront(front, meter.uniqueId, stack.block);
  const auto outcome = RunUpdate(updated, plan, rowFront, stack.records, setup.clock);
  return RowOf(row, outcome, stack);
}

}  // namespace meter
