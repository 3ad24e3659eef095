// Comparing blocks by setting, and what the comparison after an update
// leaves out.
#include "meter/settings_compare.h"

#include <gtest/gtest.h>

#include "tests/meter/settings_blocks.h"

namespace {

using meter::testing::FactoryBlock;
using meter::testing::With;
namespace pm = meter::pm;

// The texts of one difference, with the equality that EXPECT_EQ needs to compare whole lists of
// them.
struct Row {
  std::string name, left, right;
  bool operator==(const Row&) const = default;
};

// Lets a failed comparison print rows as "name: left -> right". It has to stay in the namespace of
// Row, where the lookup by argument type finds it.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.name << ": " << row.left << " -> " << row.right;
}

// One edit to a block and the rows it must give. The edit works on a copy of the left block, so
// expected lists its effect and nothing else. leaveOut comes last with an empty default, so most
// cases can omit it.
struct Case {
  const char* label;
  std::function<void(meter::BlockImage&)> change;
  std::vector<Row> expected;
  meter::SettingNames leaveOut = {};
};
// Without this, GoogleTest would print a parameter of this type as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.label;
}

class BlockComparison : public ::testing::TestWithParam<Case> {};

// Both blocks start out equal and the case edits the right one. Comparing the full list of rows
// checks order as well as content, and catches a difference reported twice, once by setting and
// once by byte.
TEST_P(BlockComparison, ListsEachDifferenceOnce) {
  const auto& c = GetParam();
  const auto left = FactoryBlock(1, 0x64);
  auto right = left;
  c.change(right);
  std::vector<Row> rows;
  for (const auto& d : meter::CompareBlocks(left, right, {c.leaveOut}))
    rows.push_back({d.name, d.left, d.right});
  EXPECT_EQ(rows, c.expected);
}

// A byte difference is reported under its setting where one covers it, and as "Byte N" in
// hexadecimal where none does. In byte 22 the pulse bit gives the named setting from false to
// true, while flipping bit 0 turns 0x02 into 0x03 and gives a byte row. Byte 150 lies outside the
// ranges that the block read covers, so a change there gives no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockComparison,
    ::testing::Values(Case{"Identical", [](auto&) {}, {}},
                      Case{"OneSingle",
                           [](auto& b) { b = With(b, "Low Pass Filter Factor (2 is normal value)", 3.5); },
                           {{"Low Pass Filter Factor (2 is normal value)", "2", "3.5"}}},
                      Case{"TwoInBlockOrder",
                           [](auto& b) {
                             // The date is changed first and the width second, yet the width is
                             // expected first: rows follow the block and not the order of the
                             // edits.
                             b = With(With(b, "Start Date/Time", std::int64_t{5}), "Pulse Width",
                                      std::int64_t{20});
                           },
                           {{"Pulse Width", "10", "20"}, {"Start Date/Time", "1736933400", "5"}}},
                      Case{"TheBitOfASetting",
                           [](auto& b) { b[pm::kOutputConfig] ^= pm::kOutputConfigPulseBit; },
                           {{"Pulse Mode on Serial Output", "false", "true"}}},
                      Case{"ABitNoSettingCovers",
                           [](auto& b) { b[pm::kOutputConfig] ^= 0x01; },
                           {{"Byte 22", "0x02", "0x03"}}},
                      Case{"UpperByteOfTheConfigurationWord",
                           [](auto& b) { b[pm::kOutputConfig + 1] = 0x01; },
                           {{"Byte 23", "0x00", "0x01"}}},
                      Case{"AnUnnamedByte", [](auto& b) { b[32] = 0x7F; }, {{"Byte 32", "0x00", "0x7F"}}},
                      Case{"ByteTheReadDoesNotCover", [](auto& b) { b[150] = 0x7F; }, {}},
                      Case{"Text",
                           [](auto& b) { b = With(b, "Table Comment", std::string("Ball valve")); },
                           {{"Table Comment", "Globe valve 1.5 in, Cv 25", "Ball valve"}}},
                      Case{"LeftOut",
                           [](auto& b) {
                             // Three things change and two are left out. The names to leave out
                             // may be settings or the "Byte 32" form used for bytes without a
                             // setting, so Units from 0 to 4 is the row that remains.
                             b = With(With(b, "Programming date", std::int64_t{1}), "Units", std::int64_t{4});
                             b[32] = 1;
                           },
                           {{"Units", "0", "4"}},
                           {"Programming date", "Byte 32"}}),
    [](const auto& test) { return std::string(test.param.label); });

// The firmware version before an update, and the settings whose defaults that version calls for.
struct DefaultsCase {
  double version;
  meter::SettingNames expected;
};
// Prints the version in place of the raw bytes of the parameter.
void PrintTo(const DefaultsCase& c, std::ostream* out) {
  *out << "version " << c.version;
}

class DefaultsLeftOut : public ::testing::TestWithParam<DefaultsCase> {};

// Compares whole sets, so a setting too many fails just as one missing does. Too many would hide a
// real difference after an update; one missing would report a default as an unexpected change.
TEST_P(DefaultsLeftOut, AreTheSettingsThatSetDefaultValueWrites) {
  EXPECT_EQ(meter::SettingsSetByDefaults(GetParam().version), GetParam().expected);
}

// Expected together from version 1.61 downwards, so they are kept in one place for the cases that
// share them.
const meter::SettingNames kBand0 = {"Standard Deviation % (band 0)", "Pulse Number (band 0)",
                                    "Very Low Cut Off (Hz)"};

// Union of the parts; a name that occurs in two of them is kept once.
meter::SettingNames Join(std::initializer_list<meter::SettingNames> parts) {
  meter::SettingNames all;
  for (const auto& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// The sets grow as the version gets older, each holding the one before it: 1 name for 1.64, 2 for
// 1.62, 7 for 1.61, 9 for 1.55 and 24 for 1.44. A default added for some version therefore belongs
// in the cases of the older versions too.
INSTANTIATE_TEST_SUITE_P(
    ByVersionBefore, DefaultsLeftOut,
    ::testing::Values(DefaultsCase{1.64, {"Pulse Mode on Serial Output"}},
                      DefaultsCase{1.62, {"Pulse Mode on Serial Output", "Units"}},
                      DefaultsCase{1.61, Join({{"Pulse Mode on Serial Output", "Units", "Output Scale Gain",
                                                "Output Scale Offset"},
                                               kBand0})},
                      DefaultsCase{1.55, Join({{"Pulse Mode on Serial Output", "Units", "Output Scale Gain",
                                                "Output Scale Offset", "Gain", "Zero Adjust OFFSET"},
                                               kBand0})},
                      DefaultsCase{1.44, Join({{"Size",
                                                "Valve Table",
                                                "Valve Type",
                                                "Table Name",
                                                "Table Comment",
                                                "Pulse Mode on Serial Output",
                                                "Units",
                                                "Output Scale Gain",
                                                "Output Scale Offset",
                                                "Gain",
                                                "Zero Adjust OFFSET",
                                                "Min Value",
                                                "Max Value",
                                                "Flow Range 4 mA",
                                                "Flow Range 20 mA",
                                                "Meter Units",
                                                "Minimum Input Freq (Hz)",
                                                "Legacy Value (90)",
                                                "Pulse Output Factor",
                                                "Pulse Width",
                                                "Gain (before 1.61)"},
                                               kBand0})}));

// For 1.64 the defaults give one name, and the version and the two dates bring the set to four.
// These are added whatever the defaults say, because an update changes the version by its nature.
TEST(UpdateLeaveOut, AddsTheVersionAndBothDates) {
  EXPECT_EQ(meter::UpdateLeaveOut(1.64), (meter::SettingNames{"Pulse Mode on Serial Output", "Version",
                                                              "Programming date", "Start Date/Time"}));
}

}  // namespace
