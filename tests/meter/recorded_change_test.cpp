// A change recorded around the operation layer, against a simulated meter:
// the backup comes first and a backup that cannot be written stops the change
// before any frame; the log says what happened, with the settings that moved.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "config/message_keys.h"
#include "meter/meter_operations.h"
#include "meter/parameter_map.h"
#include "meter/recorded_change.h"
#include "meter/settings_file.h"
#include "platform/testing/scratch_folder.h"
#include "sim/fault.h"
#include "tests/meter/simulated_dorvane.h"

namespace {

namespace pm = meter::pm;
using meter::testing::MeterStack;
using meter::testing::SimulatedDorvane;

// The id under which the simulator, the backups folder and the log all know the one meter of these
// tests.
constexpr std::uint32_t kMeter = 0x00D0B002;
constexpr std::time_t kNow = 1797442200;  // 2026-12-16T17:30:00Z

// Returns the message key in place of a translated text, so a test can look for a key constant
// such as kMissingDorvane in a logged reason without depending on its wording.
std::string Text(const std::string&, const std::string& key, const std::string&) {
  return key;
}

// The members build on one another and are initialised in the order they are declared: records_
// takes its paths from scratch_, stack_ takes the link of sim_, and ops_ holds on to stack_ and
// block_. Moving a declaration above one it uses would hand out an object not yet constructed.
class RecordedChange : public ::testing::Test {
 protected:
  // The body runs after every member is built, so the timeout reaches code that reads the
  // environment from here on, and the meter joins a simulator whose link stack_ already uses.
  RecordedChange() {
    setenv("ARDV_IO_TIMEOUT_MS", "300", 1);
    sim_.add(kMeter);
  }
  // The environment belongs to the whole process, so the short timeout is taken out again before
  // other tests run.
  ~RecordedChange() override { unsetenv("ARDV_IO_TIMEOUT_MS"); }

  // A test compares this with a count taken just before the change, so the transfers of the
  // earlier read do not matter.
  std::size_t FramesSent() const { return sim_.transfers(kMeter, 'W').size(); }

  // "Write Parameters" with a new gain ratio, as a program does it: the read,
  // then the recorded write of the block.
  meter::RecordedOutcome WriteGainRatio(double ratio) {
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(ops_.ReadBlock().ok());
    // Runs between the read and the recorded write, so a fault set here spares the read that the
    // backup depends on.
    if (beforeWrite_) beforeWrite_();
    // RecordChange gets a pointer to the live ParamsLus, and the backup is made from it before the
    // callback runs.
    return meter::RecordChange(records_, meter::operation::kWriteParameters,
                               {kMeter, 13, &block_.ParamsLus, {}}, kNow, [&] {
                                 // The new ratio is put in the block inside the callback, so
                                 // nothing is edited if the backup stops the change.
                                 block_.EcritFloatParams(pm::kGainRatio, ratio);
                                 auto result = ops_.WriteBlock(meter::SerialNumber::Keep);
                                 // ParamsLus is passed once WriteBlock has returned, so the
                                 // outcome carries the image as the write left it.
                                 return meter::ChangeOutcome(result, block_.ParamsLus);
                               });
  }

  // Empty unless a test sets it; an empty std::function tests false and is skipped.
  std::function<void()> beforeWrite_;

  meter::LogReading Log() const { return records_.log.Read(kMeter); }

  platform::fakes::ScratchFolder scratch_{"recorded-change"};
  // Backups and log get separate folders, so a test can make the backups path unusable while the
  // log stays writable.
  meter::ChangeRecords records_{meter::BackupStore(scratch_.path() / "backups"),
                                meter::OperationsLog(scratch_.path() / "state" / "operations.jsonl"),
                                meter::program::kDorvaneCli, Text};
  SimulatedDorvane sim_;
  MeterStack stack_{sim_.link, kMeter, Text};
  meter::ParameterBlock block_;
  meter::MeterOperations ops_{stack_.dorvane, block_};
};

TEST_F(RecordedChange, TheBackupHoldsTheBlockBeforeTheWriteAndTheLogListsTheChangedSetting) {
  // This read comes before the one in WriteGainRatio, to keep the old ratio before block_ takes
  // the new one.
  ASSERT_TRUE(ops_.ReadBlock().ok());
  const double ratioBefore = block_.LitFloatParams(pm::kGainRatio);

  const auto outcome = WriteGainRatio(1.25);

  ASSERT_TRUE(outcome.ok()) << outcome.stopped << meter::Describe(outcome.result, Text);
  EXPECT_TRUE(outcome.logError.empty()) << outcome.logError;
  EXPECT_EQ(outcome.backup.parent_path(), records_.backups.folderOf(kMeter));
  // The name is kNow in compact UTC form followed by the operation's name, so 17:30:00 becomes
  // T173000Z.
  EXPECT_EQ(outcome.backup.filename(), "20261216T173000Z-write-parameters.json");
  const auto backup = meter::ReadSettingsFile(outcome.backup);
  ASSERT_TRUE(backup.snapshot) << backup.error;
  // Exact equality of doubles holds here because both sides decode the same stored bytes.
  EXPECT_EQ(meter::BlockOf(backup.snapshot->block).LitFloatParams(pm::kGainRatio), ratioBefore);
  EXPECT_EQ(backup.snapshot->uniqueId, kMeter);

  const auto log = Log();
  ASSERT_EQ(log.entries.size(), 1u);
  const auto& entry = log.entries[0];
  EXPECT_EQ(entry.time, "2026-12-16T17:30:00Z");
  EXPECT_EQ(entry.program, "dorvane-cli");
  EXPECT_EQ(entry.operation, "write-parameters");
  EXPECT_TRUE(entry.done);
  // A meter added without a version runs 1.61, and a parameter write leaves that as it was.
  EXPECT_EQ(entry.firmwareBefore, "1.61");
  EXPECT_EQ(entry.firmwareAfter, "1.61");
  EXPECT_EQ(entry.serialNumber, block_.ReadLongParams(pm::kSerialNumber));
  EXPECT_EQ(entry.backupFile, outcome.backup.string());
  ASSERT_EQ(entry.changes.size(), 1u);
  // The logged name is looked up in the settings table and compared by index, so the test does not
  // repeat the setting's display name.
  const auto* gain = meter::FindSetting(entry.changes[0].name);
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->index, pm::kGainRatio);
  EXPECT_EQ(entry.changes[0].after.substr(0, 5), "1.25 ");  // with its unit
}

TEST_F(RecordedChange, ABackupThatCannotBeWrittenStopsTheChangeBeforeAnyFrame) {
  // The backups folder's place is taken by a file: no folder can be made there.
  std::filesystem::create_directories(scratch_.path());
  { std::ofstream(scratch_.path() / "backups") << "not a folder"; }
  ASSERT_TRUE(ops_.ReadBlock().ok());
  // A copy, so the image handed to RecordChange does not follow later changes of block_.
  const meter::BlockImage before = block_.ParamsLus;
  const auto eeprom = sim_.eeprom(kMeter);
  // Taken after the read, so any further frame could come from the change alone.
  const auto frames = FramesSent();
  bool ran = false;

  const auto outcome =
      meter::RecordChange(records_, meter::operation::kFactoryValues, {kMeter, 13, &before, {}}, kNow, [&] {
        ran = true;
        return meter::ChangeOutcome(ops_.FactoryValues());
      });

  EXPECT_FALSE(outcome.ran());
  // The callback's own flag confirms what ran() reports: the operation was not entered at all.
  EXPECT_FALSE(ran);
  EXPECT_NE(outcome.stopped.find("backup"), std::string::npos) << outcome.stopped;
  EXPECT_EQ(FramesSent(), frames);
  EXPECT_EQ(sim_.eeprom(kMeter), eeprom);
  // The log's folder is still usable here, so an empty log means that a stopped change gets no
  // entry.
  EXPECT_TRUE(Log().entries.empty());
}

TEST_F(RecordedChange, AMeterSilentMidWriteIsLoggedAsFailedWithTheReason) {
  // The read succeeds first, so there is a block to back up; the meter then goes silent during the
  // write.
  beforeWrite_ = [this] { sim_.service().setFault(kMeter, {sim::FaultKind::SilentAfter, 40}); };

  const auto outcome = WriteGainRatio(1.5);

  // A failed change still counts as run: the backup stays and the log gets an entry with done
  // false.
  EXPECT_TRUE(outcome.ran());
  EXPECT_EQ(outcome.result.outcome, meter::Outcome::NoAnswer);
  EXPECT_FALSE(outcome.backup.empty());
  const auto log = Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_FALSE(log.entries[0].done);
  // The program's "missing meter" text, then that the meter took part of the write.
  EXPECT_NE(log.entries[0].reason.find(config::keys::kMissingDorvane), std::string::npos)
      << log.entries[0].reason;
  EXPECT_NE(log.entries[0].reason.find(config::keys::kWriteIncomplete), std::string::npos)
      << log.entries[0].reason;
  // The two messages must be joined into one line of text.
  EXPECT_EQ(log.entries[0].reason.find('\n'), std::string::npos);
}

// With a null block pointer there is nothing to save or compare, yet the operation runs and is
// logged.
TEST_F(RecordedChange, AChangeWithoutABlockReadIsLoggedWithoutBackupOrChanges) {
  const auto outcome =
      meter::RecordChange(records_, meter::operation::kResetVolume, {kMeter, 13, nullptr, {}}, kNow,
                          [&] { return meter::ChangeOutcome(ops_.ResetVolume({})); });
  EXPECT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome.backup.empty());
  // Even the meter's folder is absent, so it is not created ahead of a backup that needs it.
  EXPECT_FALSE(std::filesystem::exists(records_.backups.folderOf(kMeter)));
  const auto log = Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].operation, "reset-volume");
  EXPECT_TRUE(log.entries[0].done);
  // The serial number comes from the block, so without one the field stays unset rather than 0.
  EXPECT_FALSE(log.entries[0].serialNumber);
  EXPECT_TRUE(log.entries[0].backupFile.empty());
}

TEST_F(RecordedChange, AChangeThatFoundTheLinkBusyIsNotLogged) {
  ASSERT_TRUE(ops_.ReadBlock().ok());
  const meter::BlockImage before = block_.ParamsLus;
  // The callback returns this result without touching the meter, which stands for an operation
  // that could not get the link.
  meter::OperationResult busy;
  busy.outcome = meter::Outcome::Busy;
  const auto outcome = meter::RecordChange(records_, meter::operation::kRestore, {kMeter, 13, &before, {}},
                                           kNow, [&] { return busy; });
  EXPECT_TRUE(outcome.result.busy());
  // A busy link means the meter was not changed, so the log gets no entry, unlike the silent meter
  // above that took part of the write.
  EXPECT_TRUE(Log().entries.empty());
}

}  // namespace
