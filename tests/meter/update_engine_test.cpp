// The update flow against a simulated meter whose programmer is faked (it
// leaves the flash as it is, so the meter keeps running): the steps and
// pauses of a sound update in their order, the factory request's losses
// restored and verified, a fault at each step stopping the flow there with
// nothing sent after it and one log entry naming the step, and the recovery
// entered at the programmer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "meter/device_scan.h"
#include "meter/meter_operations.h"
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

std::string Text(const std::string&, const std::string& key, const std::string&) { return key; }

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
  }
  bool RestoreDifferences(const std::vector<meter::Difference>& differences) override {
    offered = differences;
    return restore;
  }
  meter::DefaultValueScreen& Defaults() override { return screen; }

  std::vector<std::pair<std::string, std::chrono::milliseconds>> seen;
  std::vector<meter::Difference> offered;
  std::function<void(UpdateStep)> onStep;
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
  EXPECT_NE(blk::longAt(Eeprom(), blk::kModificationDate), blk::kFactoryDate) << "the programming date is stamped";
  // One entry for the whole update, with the step reached and the backup.
  const auto log = Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].operation, meter::operation::kUpdate);
  EXPECT_TRUE(log.entries[0].done);
  EXPECT_EQ(log.entries[0].step, "Finished");
  EXPECT_EQ(log.entries[0].backupFile, outcome.backup.string());
  EXPECT_TRUE(std::filesystem::exists(outcome.backup));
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
                              UpdateStep::ReadBack, UpdateStep::Restore, UpdateStep::Verify};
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
  EXPECT_LE(clock_.monotonic(),
            meter::update_pause::kNewFirmwareStarts + meter::kRestartBound + meter::update_pause::kPollInterval);
}

}  // namespace
