// The user screen's output arithmetic: the 4-20 mA scale, the pulse-output
// factor and the live figures derived from the meter's raw values.
#include "meter/user_settings.h"

#include <gtest/gtest.h>

namespace {

using namespace meter;

TEST(OutputScale, MapsTheFlowsAt4And20mAOntoTheCalibrationRange) {
  struct Case {
    double q4, q20, cmin, cmax, gain, offset;
  };
  const Case cases[] = {
      {0, 500, 0, 1000, 2, 0},    // the 20 mA flow at half the range
      {250, 250, 0, 1000, 1, 0},  // equal flows: no scale
      {100, 600, 0, 1000, 2, -200},
      {0, 100, 0, 100, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(DonneGain(c.q4, c.q20, c.cmin, c.cmax), c.gain) << c.q4 << ".." << c.q20;
    EXPECT_DOUBLE_EQ(DonneOffset(c.q4, c.q20, c.cmin, c.cmax), c.offset) << c.q4 << ".." << c.q20;
    if (c.q4 != c.q20) {
      EXPECT_DOUBLE_EQ(c.gain * c.q4 + c.offset, c.cmin);
      EXPECT_DOUBLE_EQ(c.gain * c.q20 + c.offset, c.cmax);
    }
  }
}

TEST(PulseOutput, FactorAndWeightAreEachOthersInverse) {
  EXPECT_EQ(PulseOutputFactor(1, 60, 0, 100), 600);
  EXPECT_EQ(PulseOutputFactor(1, 60, 50, 50), 0);              // a range of no width
  EXPECT_EQ(PulseOutputFactor(2.5, 1, 0, 1000), 2);            // halves to the even neighbour
  EXPECT_FALSE(PulseOutputFactor(1e9, 60, 0, 1).has_value());  // beyond the long
  EXPECT_EQ(PulseOutputFactor(-1, 60, 0, 100), -600);
  // Above 2^24 a single holds only even numbers.
  EXPECT_EQ(PulseOutputFactor(16777217, 1, 0, 1000), 16777216);
  EXPECT_EQ(PulseOutputFactor(16777217, 1, 0, 1000, FactorPrecision::Double), 16777217);
  EXPECT_DOUBLE_EQ(*PulseWeightFromFactor(600, 60, 0, 100), 1);
  EXPECT_FALSE(PulseWeightFromFactor(600, 0, 0, 100).has_value());
}

TEST(PulseOutput, WordsHoldSignedAndUnsignedSixteenBitValues) {
  EXPECT_TRUE(FitsWord(-32768));
  EXPECT_TRUE(FitsWord(65535));
  EXPECT_FALSE(FitsWord(-32769));
  EXPECT_FALSE(FitsWord(65536));
}

TEST(LiveFigures, CurrentFlowAndVolumeFromRawValues) {
  EXPECT_EQ(OutputPoints(0x01, 0xF4), 500);
  EXPECT_EQ(OutputPoints(0xFF, 0xF6), -10);
  EXPECT_FALSE(OutputCurrent(0).has_value());  // output off
  EXPECT_DOUBLE_EQ(*OutputCurrent(500), 12);
  EXPECT_DOUBLE_EQ(*OutputCurrent(1000), 20);
  EXPECT_NEAR(*OutputCurrent(-10), 3.84, 1e-12);

  EXPECT_DOUBLE_EQ(*FlowFromOutput(0, 200, 500), 100);
  EXPECT_FALSE(FlowFromOutput(200, 100, 500).has_value());  // 20 mA flow below the 4 mA flow
  EXPECT_FALSE(FlowFromOutput(0, 200, -10).has_value());

  EXPECT_DOUBLE_EQ(*VolumeFromTotaliser(0, 100, 3600, 60), 6);
  EXPECT_FALSE(VolumeFromTotaliser(0, 100, 3600, 0).has_value());
}

}  // namespace
