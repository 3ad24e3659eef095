// The version rule of bytes 73 and 74.
#include "meter/firmware_version.h"

#include <gtest/gtest.h>

#include "meter/parameter_block.h"
#include "meter/parameter_map.h"

namespace {

// Each row gives the two version bytes, then the text and the number expected from them. The
// digits of the minor byte count as hundredths: {1, 0x43} is 1.43 and {10, 0x30} is 10.3. A minor
// byte below 0x10 separates the two forms, since {1, 0x05} reads "1.5" but counts as 1.05.
TEST(FirmwareVersion, TextAndNumberAtEveryThresholdCompareExactly) {
  struct Case {
    std::uint8_t major, minor;
    const char* text;
    double number;
  };
  const Case cases[] = {
      {1, 0x43, "1.43", meter::version::k143},
      {1, 0x45, "1.45", meter::version::k145},
      {1, 0x47, "1.47", meter::version::k147},
      {1, 0x50, "1.50", meter::version::k150},
      {1, 0x52, "1.52", meter::version::k152},
      {1, 0x61, "1.61", meter::version::k161},
      {1, 0x62, "1.62", meter::version::k162},
      {1, 0x64, "1.64", meter::version::k164},
      {1, 0x05, "1.5", 1.05},
      {2, 0x00, "2.0", 2.0},
      {0, 0x99, "0.99", 0.99},
      {10, 0x30, "10.30", 10.3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(meter::VersionText(c.major, c.minor), c.text);
    const auto number = meter::VersionNumerique(c.major, c.minor);
    // ASSERT ends the test here, because the next line dereferences the optional and an empty one
    // must not be read.
    ASSERT_TRUE(number.has_value()) << c.text;
    EXPECT_EQ(*number, c.number) << c.text;  // exactly, not nearly
  }
}

TEST(FirmwareVersion, MinorByteIsWrittenInHexadecimalWithoutALeadingZero) {
  // The text drops the leading zero; the number keeps the minor byte's two digits.
  EXPECT_EQ(meter::VersionText(1, 0x05), "1.5");
  EXPECT_EQ(meter::VersionNumerique(1, 0x05), 1.05);
  EXPECT_EQ(meter::VersionText(1, 0x00), "1.0");
  EXPECT_EQ(meter::VersionText(1, 0x50), "1.50");
  EXPECT_EQ(meter::VersionText(1, 0x0A), "1.A");
}

// Either half is enough to refuse the number: 0x6A fails on its low half, 0xA1 on its high half.
// The text has no such limit.
TEST(FirmwareVersion, AHalfByteAboveNineHasNoNumber) {
  EXPECT_FALSE(meter::VersionNumerique(1, 0x6A).has_value());
  EXPECT_FALSE(meter::VersionNumerique(1, 0xA1).has_value());
  EXPECT_EQ(meter::VersionText(1, 0x6A), "1.6A");
}

// The overloads that take a block find both bytes in the read image, ParamsLus.
TEST(FirmwareVersion, FromTheReadImage) {
  meter::ParameterBlock block;
  block.ParamsLus[meter::pm::kVersionMinor] = 0x61;
  block.ParamsLus[meter::pm::kVersionMajor] = 1;
  EXPECT_EQ(meter::VersionText(block), "1.61");
  EXPECT_EQ(meter::VersionNumerique(block), 1.61);
}

}  // namespace
