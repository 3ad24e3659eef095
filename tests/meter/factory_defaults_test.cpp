// SetDefaultValue by the firmware version the meter had before an update.
#include "meter/factory_defaults.h"

#include <gtest/gtest.h>

#include <set>

#include "meter/parameter_block.h"
#include "meter/parameter_map.h"

namespace {

namespace pm = meter::pm;

// Checks which bytes SetDefaultValue changes in the write image for each earlier firmware version,
// and which values it puts there. OldBlock gives both images the same marks, so after the call
// Changed finds the touched bytes by comparing them, while Written hands back the result for the
// typed accessors. Screen supplies the table texts and the calibration range; it answers "stale"
// until UpdateTables has run, so texts fetched too early would show up in the block.
class Screen : public meter::DefaultValueScreen {
 public:
  void UpdateTables() override { ++updates; }
  std::string NomListeUS() const override { return updates ? "US Table" : "stale"; }
  std::string CommentaireTable() const override { return updates ? "Globe 2in" : "stale"; }
  double MinCalibration() const override { return 2.5; }
  double MaxCalibration() const override { return 250; }
  int updates = 0;
};

// A block as read from an old meter: every byte distinct from what the
// defaults put, so that every change shows.
meter::ParameterBlock OldBlock() {
  meter::ParameterBlock block;
  for (std::size_t i = 0; i < block.ParamsLus.size(); ++i)
    block.ParamsLus[i] = static_cast<std::uint8_t>(0x30 + i % 7);
  // The word 0x0102, low byte first. The step makes it 0x0006, so both of its bytes change.
  block.ParamsLus[pm::kOutputConfig] = 0x02;
  block.ParamsLus[pm::kOutputConfig + 1] = 0x01;
  // The old zero adjust is 16, which tells a copied value from a default of 0.
  block.ParamsLus[pm::kZeroAdjustOld] = 0x10;
  block.ParamsLus[pm::kZeroAdjustOld + 1] = 0x00;
  // Both images start out equal, so later differences come from SetDefaultValue alone.
  block.ParamsAEcrire = block.ParamsLus;
  return block;
}

// The indexes where the write image differs from the read image.
std::set<int> Changed(const meter::ParameterBlock& block) {
  std::set<int> changed;
  for (std::size_t i = 0; i < block.ParamsLus.size(); ++i)
    if (block.ParamsLus[i] != block.ParamsAEcrire[i]) changed.insert(static_cast<int>(i));
  return changed;
}

// The second argument is a length, not an end: Range(5, 2) is {5, 6}.
std::set<int> Range(int first, int length) {
  std::set<int> s;
  for (int i = first; i < first + length; ++i) s.insert(i);
  return s;
}

std::set<int> Join(std::initializer_list<std::set<int>> parts) {
  std::set<int> s;
  for (const auto& p : parts) s.insert(p.begin(), p.end());
  return s;
}

// What each step group touches.
const std::set<int> kValve = Join({Range(pm::kValveTable, 2), Range(pm::kTableName, 36), {pm::kSizeIndex}});
// Both bytes, because the step also clears the upper one.
const std::set<int> kConfig = {pm::kOutputConfig, pm::kOutputConfig + 1};
const std::set<int> kCustomer = {pm::kCustomerUnit};
const std::set<int> kScale = Join({Range(pm::kOutputScaleGain, 4), Range(pm::kOutputScaleOffset, 2)});
const std::set<int> kGain = Range(pm::kGainRatio, 4);
const std::set<int> kZero = Range(pm::kZeroAdjust, 2);
const std::set<int> kBand0 = Join({Range(pm::kStdDevBand0, 4), {pm::kPulsesBand0, pm::kVeryLowCutOff}});
// Eight bytes are two singles side by side: maximum and minimum calibration, then the flows at 20
// mA and 4 mA.
const std::set<int> kRange = Join({Range(pm::kCalibrationMax, 8), Range(pm::kFlowAt20mA, 8)});
const std::set<int> kUnit = Join({{pm::kMeterUnit}, Range(pm::kMinInputFrequency, 2)});
// The six bytes from kPulseFactor are the four of the factor and the two of the pulse width.
const std::set<int> kLegacy =
    Join({Range(pm::kLegacySingle90, 4), Range(pm::kPulseFactor, 6), Range(pm::kGainRatioOld, 4)});

TEST(SetDefaultValue, EachVersionBandTouchesItsFields) {
  struct Case {
    double version;
    std::set<int> changed;
    bool tables;
  };
  // The older the version, the more is set: each row holds at least the groups of the row above.
  // The tables are refreshed in just those rows that have kValve.
  const Case cases[] = {
      {1.64, kConfig, false},
      {1.62, Join({kConfig, kCustomer}), false},
      {1.61, Join({kConfig, kCustomer, kScale, kBand0}), false},
      {1.55, Join({kConfig, kCustomer, kScale, kGain, kZero, kBand0}), false},
      {1.52, Join({kValve, kConfig, kCustomer, kScale, kGain, kZero, kBand0}), true},
      {1.5, Join({kValve, kConfig, kCustomer, kScale, kGain, kZero, kBand0}), true},
      {1.47, Join({kValve, kConfig, kCustomer, kScale, kGain, kZero, kBand0, kRange}), true},
      {1.45, Join({kValve, kConfig, kCustomer, kScale, kGain, kZero, kBand0, kRange, kUnit}), true},
      {1.44, Join({kValve, kConfig, kCustomer, kScale, kGain, kZero, kBand0, kRange, kUnit, kLegacy}), true},
      {1.43, Join({kValve, kConfig, kCustomer, kScale, kGain, kZero, kBand0, kRange, kUnit, kLegacy}), true},
      {1.3, Join({kValve, kConfig, kCustomer, kScale, kGain, kZero, kBand0, kRange, kUnit, kLegacy}), true},
  };
  for (const auto& c : cases) {
    // A fresh block and screen for each version, so neither changes nor the update count carry
    // over.
    auto block = OldBlock();
    Screen screen;
    meter::SetDefaultValue(c.version, block, screen);
    EXPECT_EQ(Changed(block), c.changed) << c.version;
    EXPECT_EQ(screen.updates, c.tables ? 1 : 0) << c.version;
  }
}

meter::ParameterBlock Written(double version) {
  auto block = OldBlock();
  Screen screen;
  meter::SetDefaultValue(version, block, screen);
  // Copies the result over the read image, so the accessors return the new values whichever
  // version was asked for.
  block.ParamsLus = block.ParamsAEcrire;
  return block;
}

TEST(SetDefaultValue, TheValuesOfEachStep) {
  const auto old = OldBlock();
  const auto b164 = Written(1.64);
  EXPECT_EQ(b164.LitMotParams(pm::kOutputConfig), 0x06);  // low byte OR 4, upper byte 0

  const auto b161 = Written(1.61);
  EXPECT_EQ(b161.ReadByteParams(pm::kCustomerUnit), 0);
  EXPECT_EQ(b161.LitFloatParams(pm::kOutputScaleGain), 1.0);
  EXPECT_EQ(b161.LitMotParams(pm::kOutputScaleOffset), 0);
  EXPECT_EQ(b161.LitFloatParams(pm::kStdDevBand0), 100.0);
  EXPECT_EQ(b161.ReadByteParams(pm::kPulsesBand0), 2);
  EXPECT_EQ(b161.ReadByteParams(pm::kVeryLowCutOff), 5);

  const auto b155 = Written(1.55);  // step 9: both from the old places
  EXPECT_EQ(b155.LitFloatParams(pm::kGainRatio), old.LitFloatParams(pm::kGainRatioOld));
  // Here the old 16 is carried over, whereas version 1.5 below gets 0 at the same place.
  EXPECT_EQ(b155.LitMotParams(pm::kZeroAdjust), old.LitMotParams(pm::kZeroAdjustOld));

  const auto b150 = Written(1.5);  // step 8: the gain ratio, zero adjust 0
  EXPECT_EQ(b150.LitFloatParams(pm::kGainRatio), old.LitFloatParams(pm::kGainRatioOld));
  EXPECT_EQ(b150.LitMotParams(pm::kZeroAdjust), 0);
  EXPECT_EQ(b150.ReadByteParams(pm::kSizeIndex), 1);
  EXPECT_EQ(b150.ReadByteParams(pm::kValveTable), 0);
  EXPECT_EQ(b150.ReadByteParams(pm::kValveIndex), 1);
  // The texts Screen gives after UpdateTables; "stale" here would mean the wrong order of calls.
  EXPECT_EQ(b150.LitChaineParams(pm::kTableName, pm::kTableNameLength), "US Table");
  EXPECT_EQ(b150.LitChaineParams(pm::kTableComment, pm::kTableCommentLength), "Globe 2in");

  const auto b147 = Written(1.47);
  // The screen's range is used twice: 2.5 and 250 become both the calibration limits and the flows
  // at 4 and 20 mA.
  EXPECT_EQ(b147.LitFloatParams(pm::kCalibrationMin), 2.5);
  EXPECT_EQ(b147.LitFloatParams(pm::kFlowAt4mA), 2.5);
  EXPECT_EQ(b147.LitFloatParams(pm::kCalibrationMax), 250.0);
  EXPECT_EQ(b147.LitFloatParams(pm::kFlowAt20mA), 250.0);

  const auto b144 = Written(1.44);  // every step but 7 and 9
  // The same call sets kGainRatioOld to 1.0, yet the ratio it held before must arrive here.
  EXPECT_EQ(b144.LitFloatParams(pm::kGainRatio), old.LitFloatParams(pm::kGainRatioOld));
  EXPECT_EQ(b144.LitMotParams(pm::kZeroAdjust), 0);
  EXPECT_EQ(b144.ReadByteParams(pm::kMeterUnit), 0);
  EXPECT_EQ(b144.LitMotParams(pm::kMinInputFrequency), 5);
  EXPECT_EQ(b144.LitFloatParams(pm::kLegacySingle90), 0.0);
  EXPECT_EQ(b144.ReadLongParams(pm::kPulseFactor), 0);
  EXPECT_EQ(b144.LitMotParams(pm::kPulseWidth), 10);
  EXPECT_EQ(b144.LitFloatParams(pm::kGainRatioOld), 1.0);

  const auto b143 = Written(1.43);  // step 7: gain ratio 1, zero adjust 0
  // Versions 1.43 and 1.44 touch the same bytes, so this value is what tells them apart: 1.0 here,
  // the old ratio there.
  EXPECT_EQ(b143.LitFloatParams(pm::kGainRatio), 1.0);
  EXPECT_EQ(b143.LitMotParams(pm::kZeroAdjust), 0);
}

}  // namespace
