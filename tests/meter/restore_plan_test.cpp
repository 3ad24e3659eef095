// The restore plan: what a settings file writes to a meter.
#include "meter/restore_plan.h"

#include <gtest/gtest.h>

#include "meter/firmware_version.h"
#include "tests/meter/settings_blocks.h"

namespace {

using meter::testing::FactoryBlock;
using meter::testing::With;
namespace pm = meter::pm;

// Answers the questions PlanRestore asks when it has to fill in defaults. The values differ from
// one another and from the file's, so an expected 2.5 or 250 in a plan can be traced to the method
// that gave it.
class Screen : public meter::DefaultValueScreen {
 public:
  // The count shows whether the defaults were worked out: 1 for the older file, 0 for the newer
  // one.
  void UpdateTables() override { ++updates; }
  std::string NomListeUS() const override { return "VALVE-US"; }
  std::string CommentaireTable() const override { return "From the US table"; }
  // Ends up in "Min Value" when the defaults are applied.
  double MinCalibration() const override { return 2.5; }
  // Ends up in "Flow Range 20 mA" when the defaults are applied.
  double MaxCalibration() const override { return 250; }
  int updates = 0;
};

// Decodes a setting as the plan would write it. DecodeSetting reads ParamsLus, so the image to
// write is first copied there, in a copy of the block that leaves the plan untouched. The name
// must be in the settings table, since the result of FindSetting is dereferenced directly.
meter::SettingValue Planned(const meter::RestorePlan& plan, const char* name) {
  auto written = plan.block;
  written.ParamsLus = written.ParamsAEcrire;
  return meter::DecodeSetting(*meter::FindSetting(name), written);
}

// Keeps the order of plan.changes, so comparing with a vector checks names, order and count
// together.
std::vector<std::string> ChangedNames(const meter::RestorePlan& plan) {
  std::vector<std::string> names;
  for (const auto& d : plan.changes) names.push_back(d.name);
  return names;
}

// The meter has width 40 and the file the factory's 10, so Pulse Width is the one change. The
// file's serial number 777 differs too but is not planned: the meter keeps 0x1A2B, which is the
// 6699 of the note.
TEST(RestorePlan, SameFirmwareWritesTheFileAndKeepsTheMetersSerialNumber) {
  const auto meterBlock = With(FactoryBlock(1, 0x64), "Pulse Width", std::int64_t{40});
  const auto file = With(FactoryBlock(1, 0x64), "Serial N°", std::int64_t{777});
  Screen screen;
  const auto plan = meter::PlanRestore(meterBlock, file, {}, screen);
  EXPECT_FALSE(plan.defaultsApplied);
  // 0 goes with keeping the meter's number; the next test expects another value when the file's
  // number is wanted.
  EXPECT_EQ(plan.NumeroSerie, 0);
  EXPECT_EQ(ChangedNames(plan), std::vector<std::string>{"Pulse Width"});
  EXPECT_EQ(Planned(plan, "Serial N°"), meter::SettingValue(std::int64_t{0x1A2B}));
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_NE(plan.notes[0].find("keeps its serial number 6699"), std::string::npos) << plan.notes[0];
  EXPECT_EQ(plan.block.ParamsLus, meterBlock) << "the read image stays the meter's";
}

// Both blocks are alike but for the serial number, so the option alone accounts for the single
// change from 6699 to 777.
TEST(RestorePlan, TheFilesSerialNumberWhenAsked) {
  const auto file = With(FactoryBlock(1, 0x64), "Serial N°", std::int64_t{777});
  Screen screen;
  const auto plan = meter::PlanRestore(FactoryBlock(1, 0x64), file, {.withSerialNumber = true}, screen);
  EXPECT_NE(plan.NumeroSerie, 0);
  EXPECT_EQ(ChangedNames(plan), std::vector<std::string>{"Serial N°"});
  EXPECT_EQ(Planned(plan, "Serial N°"), meter::SettingValue(std::int64_t{777}));
}

TEST(RestorePlan, NeverWritesTheFilesVersionOrAFactoryValuesRequest) {
  // A file taken between the request and the meter's reset holds 0 in both
  // request bytes; writing them would ask for the factory values again.
  auto file = FactoryBlock(1, 0x64);
  file[pm::kFactoryRequestA] = 0;
  file[pm::kFactoryRequestB] = 0;
  const auto meterBlock = FactoryBlock(1, 0x64);
  Screen screen;
  const auto plan = meter::PlanRestore(meterBlock, file, {}, screen);
  // The planned bytes are compared with the meter's, not with a constant: whatever the meter holds
  // there is written back.
  EXPECT_EQ(plan.block.ParamsAEcrire[pm::kFactoryRequestA], meterBlock[pm::kFactoryRequestA]);
  EXPECT_EQ(plan.block.ParamsAEcrire[pm::kFactoryRequestB], meterBlock[pm::kFactoryRequestB]);
  // The request bytes are the one difference between file and meter, and as they are not taken
  // over they are not listed as a change either.
  EXPECT_TRUE(plan.changes.empty());
}

TEST(RestorePlan, AFileFromAnOlderFirmwareGetsTheDefaultsTheMetersFirmwareNeeds) {
  // A 1.44 meter's settings, restored after it was updated to 1.64.
  auto file = With(FactoryBlock(1, 0x44), "Gain (before 1.61)", 1.25);
  // 3.0 differs from the factory's 2, so finding it in the plan proves that the defaults did not
  // overwrite the file's own setting.
  file = With(file, "Low Pass Filter Factor (2 is normal value)", 3.0);
  const auto meterBlock = FactoryBlock(1, 0x64);
  Screen screen;
  const auto plan = meter::PlanRestore(meterBlock, file, {}, screen);

  EXPECT_TRUE(plan.defaultsApplied);
  EXPECT_EQ(plan.fileVersion, 1.44);
  EXPECT_EQ(plan.meterVersion, 1.64);
  ASSERT_FALSE(plan.notes.empty());
  EXPECT_NE(plan.notes[0].find("firmware 1.44 and the meter runs 1.64"), std::string::npos) << plan.notes[0];
  EXPECT_EQ(screen.updates, 1);
  // The file's own settings, and the defaults of SetDefaultValue(1.44).
  EXPECT_EQ(Planned(plan, "Low Pass Filter Factor (2 is normal value)"), meter::SettingValue(3.0));
  // The ratio moves to the setting that newer firmware uses: the file's 1.25 under "Gain (before
  // 1.61)" becomes "Gain", and the old place goes back to 1.0.
  EXPECT_EQ(Planned(plan, "Gain"), meter::SettingValue(1.25));
  EXPECT_EQ(Planned(plan, "Gain (before 1.61)"), meter::SettingValue(1.0));
  EXPECT_EQ(Planned(plan, "Min Value"), meter::SettingValue(2.5));
  EXPECT_EQ(Planned(plan, "Flow Range 20 mA"), meter::SettingValue(250.0));
  EXPECT_EQ(Planned(plan, "Table Comment"), meter::SettingValue(std::string("From the US table")));
  EXPECT_EQ(Planned(plan, "Pulse Mode on Serial Output"), meter::SettingValue(true));
  // The file says 1.44, but the plan keeps the version of the meter it is written to.
  EXPECT_EQ(meter::VersionText(meter::BlockOf(plan.block.ParamsAEcrire)), "1.64");
}

// The file is from 1.64 and the meter runs 1.55. No defaults are worked out, and the difference in
// version is left out of the changes, so the list holds just the width that goes from 10 to 30.
TEST(RestorePlan, AFileFromANewerFirmwareIsWrittenAsItIsAndSaysSo) {
  const auto file = With(FactoryBlock(1, 0x64), "Pulse Width", std::int64_t{30});
  Screen screen;
  const auto plan = meter::PlanRestore(FactoryBlock(1, 0x55), file, {}, screen);
  EXPECT_FALSE(plan.defaultsApplied);
  EXPECT_EQ(screen.updates, 0);
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_NE(plan.notes[0].find("newer than the meter's 1.55"), std::string::npos) << plan.notes[0];
  EXPECT_EQ(ChangedNames(plan), std::vector<std::string>{"Pulse Width"});
}

}  // namespace
