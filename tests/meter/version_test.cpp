// Product-type names and the device list's line text.
#include "meter/version.h"

#include <gtest/gtest.h>

namespace {

// Code 14 is known but has an empty name, which differs from the codes that fall back to "Generic
// Halyx". Codes 19 and 20 share a name, so a name does not lead back to one code.
TEST(ProductTypeName, EveryCodeOfTheFamily) {
  struct Case {
    int code;
    const char* name;
  };
  for (auto c : {Case{1, "k-Rec"},      {2, "k-Node A"},
                 {3, "k-Node B"},       {4, "k-Hoist"},
                 {5, "k-Stream"},       {6, "k-Motor"},
                 {7, "k-Motor XB"},     {8, "RDX"},
                 {9, "RDX XB"},         {10, "k-Steer"},
                 {11, "k-Volt"},        {12, "k-Clock"},
                 {13, "Dorvane"},       {14, ""},
                 {15, "k-Node5-12"},    {16, "k-Node12-24"},
                 {18, "k-Vane"},        {19, "k-Rec 33"},
                 {20, "k-Rec 33"},      {23, "Tandem-2"},
                 {24, "k-Motor-34"},    {0, "Generic Halyx"},
                 {17, "Generic Halyx"}, {21, "Generic Halyx"},
                 {22, "Generic Halyx"}, {25, "Generic Halyx"},
                 {255, "Generic Halyx"}})
    EXPECT_EQ(meter::ProductTypeName(c.code), c.name) << c.code;
}

// The reply's byte 1 stands before the point, byte 2 is the product code, and byte 4 comes before
// byte 3 after the point. So {0, 2, 5, 0, 10} gives 2, then 10, then 0: "2.100". Byte 0 does not
// show in the line: 0x55 leaves no trace.
TEST(VersionLine, NameCodeAndVersionWithoutLeadingZeros) {
  struct Case {
    std::vector<std::uint8_t> reply;
    const char* line;
  };
  for (const auto& c : {Case{{0x55, 1, 13, 1, 6}, "Dorvane (13) 1.61"},
                        Case{{0, 1, 14, 1, 6}, " (14) 1.61"},  // empty name: the line starts with a space
                        Case{{0, 2, 5, 0, 10}, "k-Stream (5) 2.100"},
                        Case{{0, 255, 200, 255, 255}, "Generic Halyx (200) 255.255255"},
                        Case{{0, 0, 0, 0, 0}, "Generic Halyx (0) 0.00"}})
    EXPECT_EQ(meter::VersionLine(c.reply), c.line);
}

}  // namespace
