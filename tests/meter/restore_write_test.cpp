// A restore written to a simulated meter that holds a factory-values request
// whose reset never came (bytes 63 and 64 both 0): the meter's reset would
// carry it out and replace every restored setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "meter/meter_operations.h"
#include "meter/parameter_map.h"
#include "meter/restore_plan.h"
#include "meter/restore_write.h"
#include "meter/settings_table.h"
#include "tests/meter/settings_blocks.h"
#include "tests/meter/simulated_dorvane.h"

namespace {

namespace pm = meter::pm;
using meter::testing::MeterStack;
using meter::testing::SimulatedDorvane;

constexpr std::uint32_t kMeter = 0x00D0B002;
constexpr std::int64_t kRestoredWidth = 40;

std::string Text(const std::string&, const std::string& key, const std::string&) {
  return key;
}

class NoDefaults : public meter::DefaultValueScreen {
 public:
  void UpdateTables() override {}
  std::string NomListeUS() const override { return ""; }
  std::string CommentaireTable() const override { return ""; }
  double MinCalibration() const override { return 0; }
  double MaxCalibration() const override { return 0; }
};

class RestoreWrite : public ::testing::Test {
 protected:
  RestoreWrite() {
    sim_.add(kMeter, {1, 6, 4});
    auto eeprom = sim_.eeprom(kMeter);
    eeprom[pm::kFactoryRequestA] = 0;
    eeprom[pm::kFactoryRequestB] = 0;
    sim_.service().setEeprom(kMeter, eeprom);
  }

  meter::BlockImage ReadMeter() {
    EXPECT_TRUE(ops_.ReadBlock().ok());
    return block_.ParamsLus;
  }
  std::int64_t PulseWidthOnTheMeter() {
    ReadMeter();
    return std::get<std::int64_t>(meter::DecodeSetting(*meter::FindSetting("Pulse Width"), block_));
  }
  bool ResetSent() const {
    const auto frames = sim_.transfers(kMeter, 'W');
    return std::any_of(frames.begin(), frames.end(),
                       [](const std::string& f) { return f == "00 00 00 00 00 00 00 00 00 00 00 00"; });
  }

  SimulatedDorvane sim_;
  MeterStack stack_{sim_.link, kMeter, Text};
  meter::ParameterBlock block_;
  meter::MeterOperations ops_{stack_.dorvane, block_};
  NoDefaults screen_;
};

TEST_F(RestoreWrite, APendingFactoryRequestIsClearedAndTheSettingsHoldThroughTheReset) {
  // The file's request bytes: a file saved before the request, and one saved
  // while it was pending.
  for (const bool fileHoldsTheRequest : {false, true}) {
    SCOPED_TRACE(fileHoldsTheRequest ? "file with the request" : "file without it");
    auto file = meter::testing::With(meter::testing::FactoryBlock(1, 0x64), "Pulse Width", kRestoredWidth);
    if (fileHoldsTheRequest) file[pm::kFactoryRequestA] = file[pm::kFactoryRequestB] = 0;
    const auto meterBlock = ReadMeter();
    const auto plan = meter::PlanRestore(meterBlock, file, {}, screen_);
    EXPECT_FALSE(plan.block.ParamsAEcrire[pm::kFactoryRequestA] == 0 &&
                 plan.block.ParamsAEcrire[pm::kFactoryRequestB] == 0);
    ASSERT_FALSE(plan.notes.empty());
    EXPECT_NE(plan.notes.front().find("factory-values request"), std::string::npos) << plan.notes.front();

    const auto written = meter::WriteRestorePlan(ops_, block_, plan);
    EXPECT_TRUE(written.result.ok()) << written.result.mismatches.size();
    EXPECT_TRUE(ResetSent());
    EXPECT_EQ(PulseWidthOnTheMeter(), kRestoredWidth);
    const auto after = sim_.eeprom(kMeter);
    EXPECT_FALSE(after[pm::kFactoryRequestA] == 0 && after[pm::kFactoryRequestB] == 0);

    // The next round starts from a pending request again.
    auto eeprom = sim_.eeprom(kMeter);
    eeprom[pm::kFactoryRequestA] = eeprom[pm::kFactoryRequestB] = 0;
    sim_.service().setEeprom(kMeter, eeprom);
  }
}

TEST_F(RestoreWrite, SettingsThatTheResetReplacesAreNotVerified) {
  // A plan that leaves the request pending, as one made without clearing it
  // would: the write verifies, the reset restores the factory values, and
  // only the read after the reset finds it out.
  const auto meterBlock = ReadMeter();
  meter::RestorePlan plan;
  plan.block = meter::BlockOf(meterBlock);
  plan.block.ParamsAEcrire = meter::testing::With(meterBlock, "Pulse Width", kRestoredWidth);
  const auto written = meter::WriteRestorePlan(ops_, block_, plan);
  EXPECT_EQ(written.result.outcome, meter::Outcome::NotVerified);
  EXPECT_TRUE(ResetSent());
  ASSERT_FALSE(written.result.mismatches.empty());
  const int pulseWidth = meter::FindSetting("Pulse Width")->index;
  const bool namesPulseWidth =
      std::any_of(written.result.mismatches.begin(), written.result.mismatches.end(),
                  [&](const meter::ByteMismatch& m) { return m.address == pulseWidth; });
  EXPECT_TRUE(namesPulseWidth);
  EXPECT_GT(written.result.changesSent, 0);
  ASSERT_TRUE(written.after.has_value());
}

}  // namespace
