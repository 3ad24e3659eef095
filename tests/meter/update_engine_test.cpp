// The update flow against a simulated meter whose programmer is faked (it
// leaves the flash as it is, so the meter keeps running): the steps and
// pauses of a sound update in their order, the factory request's losses
// restored and verified, a fault at each step stopping the flow there with
// nothing sent after it and one log entry naming the step, the recovery
// entered at the programmer, and the journal: kept at every step, and a power
// cut at any step finished from it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include <string>
#include <utility>
#include <vector>

#include "meter/device_scan.h"
#include "meter/meter_operations.h"
#include "meter/settings_file.h"
#include "meter/settings_table.h"
#include "meter/update_engine.h"
#include "platform/testing/scratch_folder.h"
#include "sim/dorvane_block.h"
#include "sim/fault.h"
#include "tests/meter/simulated_dorvane.h"

namespace {

using namespace std::chrono_literals;
using meter::UpdateStep;
namespace blk = sim::dorvane;

constexpr std::uint32_t kMeter = 0x00D0B003;
constexpr std::time_t kNow = 1797442200;  // 2026-12-16T17:30:00Z

std::string Text(const std::string&, const std::string& key, const std::string&) {
  return key;
}

// Takes the valve table and range from the block, as a shell does.
class NoScreen : public meter::DefaultValueScreen {
 public:
  void UpdateTables() override {}
  std::string NomListeUS() const override { return ""; }
  std::string CommentaireTable() const override { return ""; }
  double MinCalibration() const override { return 0; }
  double MaxCalibration() const override { return 100; }
};

// Records what the flow tells it: every step entered and every pause, in order.
class RecordingFront : public meter::UpdateFront {
 public:
  void Entering(UpdateStep step) override {
    seen.emplace_back(std::string(meter::StepName(step)), 0ms);
    if (onStep) onStep(step);
  }
  void Pausing(UpdateStep step, std::chrono::milliseconds duration) override {
    seen.emplace_back(std::string(meter::StepName(step)), duration);
    if (onPause) onPause(step, duration);
  }
  bool RestoreDifferences(const std::vector<meter::Difference>& differences) override {
    offered = differences;
    return restore;
  }
  meter::DefaultValueScreen& Defaults() override { return screen; }

  std::vector<std::pair<std::string, std::chrono::milliseconds>> seen;
  std::vector<meter::Difference> offered;
  std::function<void(UpdateStep)> onStep;
  std::function<void(UpdateStep, std::chrono::milliseconds)> onPause;
  bool restore = true;
  NoScreen screen;
};

class UpdateEngine : public ::testing::Test {
 protected:
  UpdateEngine() {
    // Long enough for a loaded machine: only the frame a fault takes waits it out.
    setenv("ARDV_IO_TIMEOUT_MS", "1000", 1);
    sim_.add(kMeter, {1, 6, 4});
    auto eeprom = sim_.eeprom(kMeter);
    eeprom[PulseNumber()] = 7;
    sim_.service().setEeprom(kMeter, eeprom);
    settings_ = eeprom;
    meter_.read = [this] { return operations_.ReadBlock(); };
    meter_.answers = [this] {
      const auto list = meter::ScanDevices(stack_.session, stack_.usb, sim_.link);
      for (const auto& line : list.lines)
        if (static_cast<std::uint32_t>(line.uniqueId) == kMeter) {
          stack_.session.UsbId = line.uniqueId;
          stack_.session.TimeOut = false;
          return true;
        }
      return false;
    };
    meter_.programmer = [this] {
      ++programmerRuns;
      if (onProgrammer) onProgrammer();
      platform::ProcessExit exit;
      exit.started = true;
      exit.exitCode = programmerExit;
      return exit;
    };
    clock_.setWallTime(kNow);
  }
  ~UpdateEngine() override { unsetenv("ARDV_IO_TIMEOUT_MS"); }

  static std::size_t PulseNumber() {
    return static_cast<std::size_t>(meter::FindSetting("Pulse Number (band 1)")->index);
  }

  meter::UpdateOutcome Run(const meter::UpdatePlan& plan = {}) {
    return meter::RunUpdate(meter_, plan, front, records_, clock_);
  }
  std::size_t FramesSent() const { return sim_.transfers(kMeter, 'W').size(); }
  meter::LogReading Log() const { return records_.log.Read(kMeter); }
  sim::Bytes Eeprom() const { return sim_.eeprom(kMeter); }
  sim::Service& service() { return sim_.service(); }

  // An update that keeps its journal.
  meter::UpdatePlan Journaled() {
    std::ofstream(hex_) << ":00000001FF\n";
    meter::UpdatePlan plan;
    plan.hexFile = hex_;
    return plan;
  }
  meter::JournalReading Journal() const { return meter::ReadJournal(meter::JournalFileOf(records_, kMeter)); }

  // The way back a failed update names: its journal read from disk, checked
  // against the meter, and the update finished with the journal's backup.
  meter::UpdateOutcome FinishFromJournal() {
    const auto reading = Journal();
    if (!reading.journal) {
      ADD_FAILURE() << "no journal: " << reading.refused;
      return {};
    }
    EXPECT_FALSE(reading.journal->finished);
    const auto doubt = meter::JournalDoubt(*reading.journal, blk::longAt(settings_, blk::kSerialNumber));
    EXPECT_FALSE(doubt) << *doubt;
    const auto backup = meter::ReadSettingsFile(reading.journal->backup);
    if (!backup.snapshot) {
      ADD_FAILURE() << backup.error;
      return {};
    }
    meter::UpdatePlan plan;
    plan.kind = meter::UpdateKind::Finish;
    plan.finishing = reading.journal;
    plan.settings = backup.snapshot->block;
    plan.hexFile = hex_;
    return Run(plan);
  }

  // The meter holds the settings it had before: the one changed setting, and
  // no factory request pending.
  void ExpectSettingsKept() {
    const auto eeprom = Eeprom();
    EXPECT_EQ(eeprom[PulseNumber()], 7);
    EXPECT_FALSE(eeprom[blk::kFactoryMarkA] == 0 && eeprom[blk::kFactoryMarkB] == 0);
  }

  RecordingFront front;
  int programmerRuns = 0;
  int programmerExit = 0;
  std::function<void()> onProgrammer;

  meter::testing::SimulatedDorvane sim_;
  meter::testing::MeterStack stack_{sim_.link, kMeter, Text};
  meter::ParameterBlock block_;
  meter::MeterOperations operations_{stack_.dorvane, block_};
  meter::UpdateMeter meter_{operations_, block_, kMeter, 13, {}, {}, {}};
  platform::fakes::TestClock clock_;
  platform::fakes::ScratchFolder scratch_{"update-engine"};
  std::filesystem::path hex_ = scratch_.path() / "dorvane-1.66.hex";
  meter::ChangeRecords records_{meter::BackupStore(scratch_.path() / "backups"),
                                meter::OperationsLog(scratch_.path() / "state" / "operations.jsonl"),
                                meter::program::kDorvaneCli, Text};
  sim::Bytes settings_;
};

TEST_F(UpdateEngine, ASoundUpdateRunsEveryStepAndPauseInOrderAndKeepsTheSettings) {
  const auto outcome = Run();
  ASSERT_TRUE(outcome.ok()) << outcome.result.what;
  using Seen = std::vector<std::pair<std::string, std::chrono::milliseconds>>;
  // The factory request's own reset pause is the command set's, not the flow's.
  EXPECT_EQ(front.seen, (Seen{{"Read", 0ms},
                              {"Backup", 0ms},
                              {"CheckHexFile", 0ms},
                              {"Programmer", 0ms},
                              {"WaitForFirmware", 0ms},
                              {"WaitForFirmware", 4000ms},
                              {"Defaults", 0ms},
                              {"WriteBack", 0ms},
                              {"WriteBack", 1000ms},
                              {"FactoryRequest", 0ms},
                              {"WaitForRestart", 0ms},
                              {"WaitForRestart", 3000ms},
                              {"WaitForRestart", 2000ms},
                              {"ResetVolume", 0ms},
                              {"ResetVolume", 2000ms},
                              {"ReadBack", 0ms},
                              {"Compare", 0ms},
                              {"Restore", 0ms},
                              {"Verify", 0ms},
                              {"Finished", 0ms}}));
  EXPECT_EQ(programmerRuns, 1);
  // The factory request took the changed setting; the restore put it back.
  ASSERT_FALSE(front.offered.empty());
  EXPECT_EQ(outcome.settings, meter::SettingsFate::Restored);
  ExpectSettingsKept();
  EXPECT_NE(blk::longAt(Eeprom(), blk::kModificationDate), blk::kFactoryDate)
      << "the programming date is stamped";
  // One entry for the whole update, with the step reached and the backup.
  const auto log = Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].operation, meter::operation::kUpdate);
  EXPECT_TRUE(log.entries[0].done);
  EXPECT_EQ(log.entries[0].step, "Finished");
  EXPECT_EQ(log.entries[0].backupFile, outcome.backup.string());
  EXPECT_TRUE(std::filesystem::exists(outcome.backup));
}

TEST_F(UpdateEngine, TheJournalFollowsEveryStepAndIsMarkedFinished) {
  std::vector<std::string> journaled;
  front.onStep = [&](UpdateStep) {
    if (const auto reading = Journal(); reading.journal)
      journaled.emplace_back(meter::StepName(reading.journal->step));
  };
  const auto outcome = Run(Journaled());
  ASSERT_TRUE(outcome.ok()) << outcome.result.what;
  // As each step begins, the journal names the one before it; the end is
  // written before the front hears of it.
  EXPECT_EQ(journaled,
            (std::vector<std::string>{"Backup", "CheckHexFile", "Programmer", "WaitForFirmware", "Defaults",
                                      "WriteBack", "FactoryRequest", "WaitForRestart", "ResetVolume",
                                      "ReadBack", "Compare", "Restore", "Finished"}));
  const auto reading = Journal();
  ASSERT_TRUE(reading.journal);
  EXPECT_TRUE(reading.journal->finished);
  EXPECT_EQ(reading.journal->step, UpdateStep::Finished);
  EXPECT_EQ(reading.journal->backup, outcome.backup);
  EXPECT_EQ(reading.journal->uniqueId, kMeter);
  EXPECT_EQ(reading.journal->serialNumber, blk::longAt(settings_, blk::kSerialNumber));
  EXPECT_EQ(reading.journal->hexSha256, meter::FileSha256(hex_));
  EXPECT_EQ(outcome.journal, meter::JournalFileOf(records_, kMeter));
}

// A refused file never reached the meter: it leaves nothing to finish.
TEST_F(UpdateEngine, AnUpdateThatNeverReachedTheMeterLeavesNoJournal) {
  auto plan = Journaled();
  plan.checkHexFile = [] { return std::optional<std::string>("the file holds no program"); };
  const auto outcome = Run(plan);
  EXPECT_FALSE(outcome.hexRefused.empty());
  EXPECT_FALSE(std::filesystem::exists(meter::JournalFileOf(records_, kMeter)));
}

// A new update would take its backup from what a cut left: over an unfinished
// journal, or a file there that is not a journal, it does not start.
TEST_F(UpdateEngine, ANewUpdateOverAnUnfinishedOneIsRefusedWithTheWayToFinishIt) {
  front.onStep = [&](UpdateStep entered) {
    if (entered == UpdateStep::WriteBack) service().unplug(kMeter);
  };
  ASSERT_FALSE(Run(Journaled()).ok());
  front.onStep = nullptr;
  service().plug(kMeter);
  const auto frames = FramesSent();
  const auto before = Journal();
  auto refused = Run(Journaled());
  EXPECT_NE(refused.hexRefused.find("did not finish"), std::string::npos) << refused.hexRefused;
  EXPECT_NE(refused.hexRefused.find("dorvane-cli update --id 00D0B003"), std::string::npos)
      << refused.hexRefused;
  EXPECT_EQ(FramesSent(), frames) << "nothing sent";
  ASSERT_TRUE(Journal().journal);
  EXPECT_EQ(Journal().journal->backup, before.journal->backup) << "the journal is left as it was";

  std::ofstream(meter::JournalFileOf(records_, kMeter)) << "not a journal";
  refused = Run(Journaled());
  EXPECT_NE(refused.hexRefused.find("is refused"), std::string::npos) << refused.hexRefused;
  EXPECT_EQ(FramesSent(), frames);
}

// Power lost and back at every step: the update fails, its journal stays
// unfinished, and finishing from the journal ends with the meter on the new
// firmware holding the settings it had before, no factory request pending.
TEST_F(UpdateEngine, APowerCutAtAnyStepIsFinishedFromTheJournal) {
  const UpdateStep after[] = {
      UpdateStep::WaitForFirmware, UpdateStep::Defaults,    UpdateStep::WriteBack, UpdateStep::FactoryRequest,
      UpdateStep::WaitForRestart,  UpdateStep::ResetVolume, UpdateStep::ReadBack,  UpdateStep::Compare,
      UpdateStep::Restore,         UpdateStep::Verify};
  struct Row {
    std::string name;
    std::function<void()> arm;  // sets the cut up
    bool bootloader = false;    // the meter comes back in its boot loader
  };
  bool inBootloader = false;
  const auto answers = meter_.answers;
  meter_.answers = [&] { return !inBootloader && answers(); };
  std::vector<Row> rows;
  // The cut falls in the programming: the meter comes back in its boot loader
  // and fwloader failed; the next fwloader finds it there.
  rows.push_back({"in the programming",
                  [&] {
                    onProgrammer = [&] {
                      const bool first = programmerRuns == 1;
                      if (first) {
                        service().unplug(kMeter);
                        service().plug(kMeter);
                      }
                      inBootloader = first;
                      programmerExit = first ? 1 : 0;
                    };
                  },
                  true});
  // After it: the meter restarts into its new firmware.
  for (auto step : after)
    rows.push_back({std::string("at ") + std::string(meter::StepName(step)), [&, step] {
                      front.onStep = [&, step](UpdateStep entered) {
                        if (entered == step) service().unplug(kMeter);
                      };
                    }});
  // Between the factory request's two bytes and its reset: the meter applies
  // its factory values as it starts.
  rows.push_back({"with bytes 63 and 64 at 0", [&] {
                    front.onStep = [&](UpdateStep entered) {
                      if (entered == UpdateStep::FactoryRequest)
                        service().setFault(kMeter, {sim::FaultKind::UnplugAfter, 2, -1});
                    };
                  }});
  for (const auto& row : rows) {
    SCOPED_TRACE("power lost " + row.name);
    service().clearFaults(kMeter);
    service().setEeprom(kMeter, settings_);
    std::filesystem::remove_all(scratch_.path() / "state");
    stack_.session.TimeOut = false;
    programmerRuns = 0;
    programmerExit = 0;
    row.arm();
    const auto failed = Run(Journaled());
    front.onStep = nullptr;
    EXPECT_FALSE(failed.ok());
    const bool factoryAtStart = row.name == "with bytes 63 and 64 at 0";
    if (factoryAtStart) {
      EXPECT_EQ(Eeprom()[blk::kFactoryMarkA], 0);
      EXPECT_EQ(Eeprom()[blk::kFactoryMarkB], 0);
    }
    service().plug(kMeter);  // the power is back
    if (factoryAtStart) {
      EXPECT_NE(Eeprom()[PulseNumber()], 7) << "the meter applied its factory values as it started";
    }
    const auto finished = FinishFromJournal();
    onProgrammer = nullptr;
    ASSERT_TRUE(finished.ok()) << finished.result.what << " at " << meter::StepName(finished.reached);
    EXPECT_EQ(programmerRuns, row.bootloader ? 2 : 1) << "programmed again only from the boot loader";
    ExpectSettingsKept();
    EXPECT_EQ(Eeprom()[PulseNumber()], 7);
    const auto journal = Journal();
    ASSERT_TRUE(journal.journal);
    EXPECT_TRUE(journal.journal->finished);
    EXPECT_EQ(journal.journal->backup, failed.backup) << "the backup from before the update";
    const auto log = Log();
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_TRUE(log.entries[0].done);
    EXPECT_EQ(log.entries[0].step, "Finished");
    EXPECT_TRUE(log.entries[0].backupFile.empty()) << "no backup taken after the cut";
    EXPECT_FALSE(log.entries[1].done);
  }
}

// A meter that restarts slower than the least pause is off the link when the
// step after the pause begins: it is asked every poll interval and the step
// runs again once it answers. One that never comes back fails at the bound,
// its journal unfinished, and is finished from it once it is back.
TEST_F(UpdateEngine, ASlowRestartIsWaitedForUpToTheBound) {
  struct Row {
    UpdateStep restarting;  // the meter leaves the link as this step begins
    UpdateStep after;       // the step that finds it gone
    int pollsAway;          // poll intervals until it is back; -1: never
  };
  const Row rows[] = {
      {UpdateStep::WaitForFirmware, UpdateStep::WriteBack, 3},
      {UpdateStep::WaitForRestart, UpdateStep::ResetVolume, 5},
      {UpdateStep::WaitForFirmware, UpdateStep::WriteBack, -1},
      {UpdateStep::WaitForRestart, UpdateStep::ResetVolume, -1},
  };
  // What a sound update sends and waits, to compare with.
  ASSERT_TRUE(Run(Journaled()).ok());
  const auto soundFrames = FramesSent();
  const auto soundSteps = front.seen;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(meter::StepName(row.restarting)) + ", back after " +
                 std::to_string(row.pollsAway) + " polls");
    service().clearFaults(kMeter);
    service().setEeprom(kMeter, settings_);
    std::filesystem::remove_all(scratch_.path() / "state");
    stack_.session.TimeOut = false;
    front.seen.clear();
    const auto framesBefore = FramesSent();
    const auto started = clock_.monotonic();
    int polls = 0;
    front.onStep = [&](UpdateStep entered) {
      if (entered == row.restarting) service().unplug(kMeter);
    };
    front.onPause = [&](UpdateStep step, std::chrono::milliseconds duration) {
      if (step == row.after && duration == meter::update_pause::kPollInterval && ++polls == row.pollsAway)
        service().plug(kMeter);
    };
    const auto outcome = Run(Journaled());
    front.onStep = nullptr;
    front.onPause = nullptr;
    if (row.pollsAway > 0) {
      ASSERT_TRUE(outcome.ok()) << outcome.result.what << " at " << meter::StepName(outcome.reached);
      // The sound update's steps and pauses, with the polls inside the step
      // that found the meter gone.
      auto expected = soundSteps;
      const auto at = std::find(expected.begin(), expected.end(),
                                std::make_pair(std::string(meter::StepName(row.after)), 0ms));
      ASSERT_NE(at, expected.end());
      expected.insert(at + 1, static_cast<std::size_t>(row.pollsAway),
                      {std::string(meter::StepName(row.after)), meter::update_pause::kPollInterval});
      EXPECT_EQ(front.seen, expected);
      // The version request of the poll that found it back is the one frame more.
      EXPECT_EQ(FramesSent() - framesBefore, soundFrames + 1);
      ExpectSettingsKept();
      ASSERT_TRUE(Journal().journal);
      EXPECT_TRUE(Journal().journal->finished);
      continue;
    }
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.reached, row.after);
    EXPECT_EQ(outcome.result.outcome, meter::Outcome::LinkAbsent);
    EXPECT_NE(outcome.result.what.find("30 s"), std::string::npos) << outcome.result.what;
    const auto waited = clock_.monotonic() - started;
    EXPECT_GE(waited, meter::kRestartBound);
    EXPECT_LE(waited, meter::kRestartBound + std::chrono::seconds(30))
        << "the update's own pauses and the bound";
    // The way back: the journal, unfinished, followed once the meter is back.
    EXPECT_EQ(outcome.journal, meter::JournalFileOf(records_, kMeter));
    service().plug(kMeter);
    const auto finished = FinishFromJournal();
    ASSERT_TRUE(finished.ok()) << finished.result.what << " at " << meter::StepName(finished.reached);
    ExpectSettingsKept();
  }
}

TEST_F(UpdateEngine, DeclinedDifferencesAreLeftAndSaid) {
  front.restore = false;
  const auto outcome = Run();
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.settings, meter::SettingsFate::NotRestored);
  EXPECT_NE(Eeprom()[PulseNumber()], 7);
  ASSERT_FALSE(front.seen.empty());
  EXPECT_EQ(front.seen.back().first, "Finished");
}

// A meter that stops answering, or is unplugged, as a step begins: the flow
// stops at that step, sends nothing more, and its one log entry names it.
TEST_F(UpdateEngine, AFaultAtAStepStopsTheFlowThereAndTheLogNamesTheStep) {
  const UpdateStep steps[] = {UpdateStep::WriteBack, UpdateStep::FactoryRequest, UpdateStep::ResetVolume,
                              UpdateStep::ReadBack,  UpdateStep::Restore,        UpdateStep::Verify};
  int entries = 0;
  for (auto kind : {sim::FaultKind::SilentAfter, sim::FaultKind::UnplugAfter}) {
    for (auto step : steps) {
      SCOPED_TRACE(std::string(sim::faultKindName(kind)) + " at " + std::string(meter::StepName(step)));
      service().clearFaults(kMeter);
      service().setEeprom(kMeter, settings_);
      stack_.session.TimeOut = false;
      std::size_t framesAtFault = 0;
      front.seen.clear();
      front.onStep = [&](UpdateStep entered) {
        if (entered != step) return;
        framesAtFault = FramesSent();
        service().setFault(kMeter, {kind, 0, -1});
      };
      const auto outcome = Run();
      front.onStep = nullptr;
      EXPECT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.reached, step);
      EXPECT_EQ(front.seen.back().first, meter::StepName(step));
      EXPECT_EQ(FramesSent(), framesAtFault + 1) << "frames after the fault";
      const auto log = Log();
      ASSERT_EQ(log.entries.size(), static_cast<std::size_t>(++entries));
      EXPECT_FALSE(log.entries[0].done);
      EXPECT_EQ(log.entries[0].step, meter::StepName(step));
      EXPECT_FALSE(log.entries[0].reason.empty());
      if (kind == sim::FaultKind::UnplugAfter) service().plug(kMeter);
    }
  }
}

TEST_F(UpdateEngine, AFailedProgrammerOrRefusedFileSendsNothingAfterIt) {
  programmerExit = 1;
  const auto frames = FramesSent();
  auto outcome = Run();
  EXPECT_EQ(outcome.reached, UpdateStep::Programmer);
  EXPECT_EQ(outcome.result.outcome, meter::Outcome::ProgrammerFailed);
  EXPECT_EQ(FramesSent(), frames + 187) << "only the first read";
  EXPECT_EQ(Log().entries.at(0).step, "Programmer");

  programmerExit = 0;
  meter::UpdatePlan plan;
  plan.checkHexFile = [] { return std::optional<std::string>("the file holds no program"); };
  outcome = Run(plan);
  EXPECT_EQ(outcome.hexRefused, "the file holds no program");
  EXPECT_EQ(programmerRuns, 1) << "the programmer ran only the first time";
  EXPECT_EQ(Eeprom(), settings_);
}

// The recovery enters at the programmer: the meter comes back (polled after
// the least pause) and the rest of the update runs with the backup's settings.
TEST_F(UpdateEngine, TheRecoveryEntersAtTheProgrammerAndRestoresTheBackup) {
  meter::UpdatePlan plan;
  plan.kind = meter::UpdateKind::Recovery;
  // The settings as the update's backup holds them: the block as read.
  ASSERT_TRUE(operations_.ReadBlock().ok());
  plan.settings = block_.ParamsLus;
  auto eeprom = settings_;
  eeprom[PulseNumber()] = 3;  // what the meter holds after the cut
  service().setEeprom(kMeter, eeprom);
  // The meter is gone for the first three asks after the pause.
  int asks = 0;
  const auto answers = meter_.answers;
  meter_.answers = [&] { return ++asks > 3 && answers(); };
  const auto outcome = Run(plan);
  ASSERT_TRUE(outcome.ok()) << outcome.result.what;
  ASSERT_GE(front.seen.size(), 2u);
  EXPECT_EQ(front.seen[0].first, "CheckHexFile");
  EXPECT_EQ(front.seen[1].first, "Programmer");
  EXPECT_EQ(asks, 4);
  EXPECT_EQ(front.seen[2].first, "WaitForFirmware");
  ASSERT_GE(front.seen.size(), 8u);
  EXPECT_EQ(front.seen[3].second, meter::update_pause::kNewFirmwareStarts);
  for (int poll = 4; poll < 7; ++poll) EXPECT_EQ(front.seen[poll].second, meter::update_pause::kPollInterval);
  EXPECT_EQ(front.seen[7].first, "Defaults");
  EXPECT_EQ(outcome.settings, meter::SettingsFate::Restored);
  ExpectSettingsKept();
  const auto log = Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].operation, meter::operation::kRecover);
  EXPECT_EQ(log.entries[0].step, "Finished");
  EXPECT_TRUE(log.entries[0].backupFile.empty()) << "a recovery stands on an older backup";
}

TEST_F(UpdateEngine, AMeterThatNeverComesBackEndsTheRecoveryAtTheBound) {
  meter::UpdatePlan plan;
  plan.kind = meter::UpdateKind::Recovery;
  meter_.answers = [] { return false; };
  const auto outcome = Run(plan);
  EXPECT_EQ(outcome.reached, UpdateStep::WaitForFirmware);
  EXPECT_EQ(outcome.result.outcome, meter::Outcome::LinkAbsent);
  EXPECT_GE(clock_.monotonic(), meter::update_pause::kNewFirmwareStarts + meter::kRestartBound);
  EXPECT_LE(clock_.monotonic(), meter::update_pause::kNewFirmwareStarts + meter::kRestartBound +
                                    meter::update_pause::kPollInterval);
}

}  // namespace
