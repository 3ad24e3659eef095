// LSB and MSB and the calibration frames built from them.
#include "meter/byte_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "meter/dorvane.h"

namespace {

// Checks how a double is rounded and split into the low and high byte of a 16-bit word, and how
// calibration frames carry such bytes. A table holds chosen values, and a sweep compares LSB and
// MSB with a floating-point calculation of the same split. The remaining tests cover input outside
// the range and whole frames with their reply lengths.
struct SplitCase {
  double value;
  int lsb, msb;
};

TEST(ByteSplit, LowAndHighByteOfTheRoundedSixteenBitValue) {
  // Ties go to the even number: 2.5 gives 2, 3.5 gives 4, and 255.5 gives 256, which is bytes 0
  // and 1. Negative values are two's complement: -1.5 rounds to -2, 0xFFFE, so 254 and 255.
  const SplitCase cases[] = {
      {300, 44, 1},      {-1, 255, 255},   {-256, 0, 255},      {2.5, 2, 0},
      {3.5, 4, 0},       {0, 0, 0},        {255, 255, 0},       {256, 0, 1},
      {65535, 255, 255}, {-32768, 0, 128}, {32767, 255, 127},   {-65536, 0, 0},
      {-0.5, 0, 0},      {-1.5, 254, 255}, {40000, 0x40, 0x9C}, {-40000, 0xC0, 0x63},
      {255.5, 0, 1},     {254.5, 254, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(meter::LSB(c.value), c.lsb) << c.value;
    EXPECT_EQ(meter::MSB(c.value), c.msb) << c.value;
  }
}

// The meter's split algorithm, step by step, over the whole range it allows.
TEST(ByteSplit, AgreesWithTheStepwiseAlgorithmOverItsWholeRange) {
  // Counts in halves, which a double holds exactly, so every tie in the range is tried.
  for (int twice = -2 * 65536; twice <= 2 * 65535; ++twice) {
    const double value = twice / 2.0;
    const double r = std::nearbyint(value);  // ties to even in the default mode
    double lsb, msb;
    if (value >= 0) {
      lsb = std::fmod(r, 256);
      msb = std::floor(r / 256);
    } else {
      // fmod keeps the sign of r: -1 gives -1 + 256 = 255, while -256 gives 256 and has to wrap to
      // 0.
      lsb = std::fmod(r, 256) + 256;
      if (lsb == 256) lsb = 0;
      msb = std::floor(r / 256) + 256;
      // Reached when r is -65536, and when -0.5 rounds to negative zero.
      if (msb >= 256) msb = 0;
    }
    ASSERT_EQ(meter::LSB(value), lsb) << value;
    ASSERT_EQ(meter::MSB(value), msb) << value;
  }
}

TEST(ByteSplit, ValuesBeyondSixteenBitsKeepTheirLowBitsAndNaNIsZero) {
  // 65836 less 65536 is 300, which is 1 * 256 + 44.
  EXPECT_EQ(meter::LSB(65536 + 300), 44);
  EXPECT_EQ(meter::MSB(65536 + 300), 1);
  EXPECT_EQ(meter::MSB(-65537), 255);
  EXPECT_EQ(meter::LSB(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(meter::MSB(std::numeric_limits<double>::infinity()), 0);
}

TEST(CalibrationFrame, EachFunctionHasItsBytesAndReplyLength) {
  using F = meter::CalibrationFunction;
  struct Case {
    meter::CalibrationRequest request;
    std::vector<int> frame;
    int reply;
  };
  // Both values go low byte first: 500 is 0x01F4, sent as F4 01. An absent frequency is sent as FF
  // FF, and 1999.5 rounds to 2000, 0x07D0.
  const Case cases[] = {
      {meter::CalibrationFrame(F::Point, 1, 500, 120.0), {6, 1, 0xF4, 0x01, 120, 0, 0, 0, 0}, 2},
      {meter::CalibrationFrame(F::Point, 2, 1000, std::nullopt), {6, 2, 0xE8, 0x03, 0xFF, 0xFF, 0, 0, 0}, 2},
      {meter::CalibrationFrame(F::Point, 0, 12.5, 1999.5), {6, 0, 12, 0, 0xD0, 0x07, 0, 0, 0}, 2},
      {meter::CalibrationFrame(F::WriteCaptured), {6, 3, 0, 0, 0, 0, 0, 0, 0}, 3},
      {meter::CalibrationFrame(F::WriteKept), {6, 4, 0, 0, 0, 0, 0, 0, 0}, 3},
      {meter::CalibrationFrame(F::Poll), {6, 0xFE, 0, 0, 0, 0, 0, 0, 0}, 3},
      {meter::CalibrationFrame(F::Cancel), {6, 0xFF, 0, 0, 0, 0, 0, 0, 0}, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.request.frame, c.frame);
    EXPECT_EQ(c.request.replyLength, c.reply);
  }
  // Points run from 0 to 2; a 3 in the second byte is already WriteCaptured.
  EXPECT_THROW(meter::CalibrationFrame(F::Point, 3, 0), std::invalid_argument);
}

}  // namespace
