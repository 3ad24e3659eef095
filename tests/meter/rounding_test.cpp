/*
 * Checks rounding on both sides of zero: exact halves go to the even integer, other values to the
 * nearest.
 */
#include "meter/rounding.h"

#include <gtest/gtest.h>

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double in, out;
  };
  for (auto [in, out] :
       {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.49, 1}, {1.51, 2}, {62.5, 62}})
    EXPECT_EQ(meter::RoundHalfEven(in), out) << in;
}
