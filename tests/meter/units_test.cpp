// Flow and volume conversions and the calibration-point scale.
#include "meter/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Units, FlowConversions) {
  struct Case {
    double value;
    int from, to;
    double expected;
  };
  const Case cases[] = {
      {100, 0, 0, 100}, {100, 0, 2, 6.31}, {1, 6, 6, 1},  {1, 6, 5, 1.7},   {5, 7, 0, 0},
      {5, 0, 7, 0},     {0.004, 0, 0, 0},  {5, -1, 0, 0}, {10, 4, 2, 2.78}, {1, 2, 6, 0.04},
  };
  for (const auto& c : cases)
    EXPECT_EQ(meter::ConvertirDebit(c.value, c.from, c.to), c.expected)
        << c.value << " " << c.from << "->" << c.to;
}

TEST(Units, VolumeConversionsGoThroughTheVolumeUnitOfEachFlowUnit) {
  struct Case {
    double value;
    int from, to;
    double expected;
  };
  const Case cases[] = {
      {1, 0, 2, 3.7854},  // US gallons to litres
      {1, 1, 0, 1},       // both in gallons
      {1, 0, 5, 0.0038},  // at least 0.0001: four decimals
      {0.01, 0, 3, 0},    // below 0.0001: five decimals
      {1, 9, 0, 1},       // an unknown code counts as unit 0
      {1, 4, 6, 35.3147},
      {1, 6, 4, 0.0283},
      {-1, 2, 0, -0.26417},     // a negative volume takes five decimals
      {1000000, 0, 3, 3.7854},  // US gallons to megalitres
  };
  for (const auto& c : cases)
    EXPECT_EQ(meter::ConvertirVolume(c.value, c.from, c.to), c.expected)
        << c.value << " " << c.from << "->" << c.to;
}

// The factors are given to four or five significant digits (GPM to Ml/day
// and back is off by 0.045 %).
TEST(Units, TablesConvertEveryUnitToItselfAndBackAgain) {
  const auto& flow = meter::CoefsDebit();
  for (std::size_t a = 0; a < flow.size(); ++a) {
    EXPECT_EQ(flow[a][a], 1.0);
    for (std::size_t b = 0; b < flow.size(); ++b)
      EXPECT_NEAR(flow[a][b] * flow[b][a], 1.0, 5e-4) << a << "," << b;
  }
  const auto& volume = meter::CoefsVolume();
  for (std::size_t a = 0; a < volume.size(); ++a) {
    EXPECT_EQ(volume[a][a], 1.0);
    for (std::size_t b = 0; b < volume.size(); ++b)
      EXPECT_NEAR(volume[a][b] * volume[b][a], 1.0, 5e-4) << a << "," << b;
  }
  EXPECT_EQ(volume[4][1], 1 / 0.0353147);
}

TEST(Units, PointsAndFlows) {
  EXPECT_EQ(meter::Pts2Units(500, 200, 0), 100.0f);
  EXPECT_EQ(meter::Units2Pts(100, 200, 0), 500.0f);
  EXPECT_EQ(meter::Units2Pts(7, 5, 5), 2.0f);  // zero width: Valeur - Min
  EXPECT_EQ(meter::Pts2Units(0, 250, 50), 50.0f);
  EXPECT_EQ(meter::Pts2Units(1000, 250, 50), 250.0f);
  EXPECT_EQ(meter::Units2Pts(150, 250, 50), 500.0f);
  EXPECT_EQ(meter::Units2Pts(0, 250, 50), -250.0f);
}

}  // namespace
