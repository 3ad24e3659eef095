// The table of settings: its rows against the parameter map and the range
// tables, and each type's decoding and encoding.
#include "meter/settings_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "meter/parameter_map.h"

namespace {

using meter::SettingValue;

// Both ends are inclusive and must lie in the same range, so a setting that starts in one range
// and ends in the other is rejected even though each end was read.
bool InReadRanges(int first, int last) {
  return (first >= meter::pm::kReadFirst && last <= meter::pm::kReadLast) ||
         (first >= meter::pm::kUpperFirst && last <= meter::pm::kUpperLast);
}

TEST(SettingsTable, RowsAreUniqueReadAndDoNotOverlap) {
  std::set<std::string_view> names;
  // One bit mask per parameter byte, starting at zero, which collects the bits claimed by the rows
  // visited so far.
  std::array<int, meter::ParameterBlock::kParamsSize> bitsTaken{};
  for (const auto& setting : meter::Settings()) {
    EXPECT_TRUE(names.insert(setting.name).second) << "twice: " << setting.name;
    // Index of the setting's last byte, inclusive: four bytes from index 10 end at 13.
    const int last = setting.index + meter::ByteLength(setting) - 1;
    EXPECT_TRUE(InReadRanges(setting.index, last)) << setting.name << " is outside the block read";
    for (int i = setting.index; i <= last; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // Overlap is judged by bits, not bytes, so several on/off settings may share a byte as long
      // as their masks differ.
      EXPECT_EQ(bitsTaken[k] & meter::CoveredBits(setting), 0) << setting.name << " overlaps at byte " << i;
      bitsTaken[k] |= meter::CoveredBits(setting);
    }
    if (setting.rangeScreen != meter::RangeScreen::None) {
      EXPECT_TRUE(meter::RangeOf(setting)) << setting.name << " names no field of the range tables";
    }
  }
}

TEST(SettingsTable, NamesEverySettingOfTheParameterMap) {
  for (const auto& field : meter::pm::kFields) {
    bool found = false;
    // A field counts as named when its index falls anywhere inside a setting, so the second byte
    // of a word is covered by the row that starts one byte earlier.
    for (const auto& setting : meter::Settings())
      found =
          found || (field.index >= setting.index && field.index < setting.index + meter::ByteLength(setting));
    EXPECT_TRUE(found) << field.name << " at " << field.index;
  }
}

TEST(SettingsTable, RangesComeFromTheScreensChecks) {
  struct Case {
    const char* name;
    std::optional<std::pair<double, double>> range;
  };
  for (const auto& c :
       {Case{"Standard Deviation % (band 1)", std::pair(1.0, 100.0)},
        Case{"Default Output (mA)", std::pair(3.0, 20.0)}, Case{"Gain", std::pair(-1000.0, 1000.0)},
        Case{"Flow Range 4 mA", std::pair(-1000000.0, 1000000.0)},
        Case{"Min Value", std::pair(0.0, 1000000.0)}, Case{"Low Point", std::nullopt}}) {
    const auto range = meter::RangeOf(*meter::FindSetting(c.name));
    // Stops the test on a mismatch, so that below a present range also means a present expected
    // one, and dereferencing both is valid.
    ASSERT_EQ(range.has_value(), c.range.has_value()) << c.name;
    if (range) {
      EXPECT_EQ(std::pair(range->Min, range->Max), *c.range) << c.name;
    }
  }
}

TEST(SettingsTable, SerialNumberIsWrittenOnlyWhenAsked) {
  const auto& serial = *meter::FindSetting("Serial N°");
  EXPECT_FALSE(meter::IsWritten(serial, false));
  EXPECT_TRUE(meter::IsWritten(serial, true));
  EXPECT_TRUE(meter::IsWritten(*meter::FindSetting("Start Date/Time"), false));
}

// The bound belongs to the new layout: 1.6 selects the old row and 1.61 the new one. With no
// version known, the new row is in use.
TEST(SettingsTable, VersionBandsFollowTheLayoutChangeAt161) {
  const auto& oldGain = *meter::FindSetting("Gain (before 1.61)");
  const auto& gain = *meter::FindSetting("Gain");
  EXPECT_TRUE(meter::InUse(oldGain, 1.6));
  EXPECT_FALSE(meter::InUse(oldGain, 1.61));
  EXPECT_FALSE(meter::InUse(gain, 1.6));
  EXPECT_TRUE(meter::InUse(gain, 1.61));
  EXPECT_TRUE(meter::InUse(gain, std::nullopt));
}

// The decoded value is kept apart from the one encoded because the trip can change it: 12.0 comes
// back as the integer 12, and a long table name comes back cut to eight characters.
struct Encoding {
  const char* name;
  SettingValue value;
  std::vector<std::uint8_t> bytes;  // at the setting's index
  SettingValue decoded;             // what reading the bytes gives
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter as name and
// value.
void PrintTo(const Encoding& c, std::ostream* out) {
  *out << c.name << " = " << meter::FormatSettingValue(c.value);
}

class SettingEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(SettingEncoding, StoresTheBytesAndReadsThemBack) {
  const auto& c = GetParam();
  const auto& setting = *meter::FindSetting(c.name);
  meter::ParameterBlock block;
  block.ParamsAEcrire.fill(0xA0);  // bits of a shared byte must survive
  meter::EncodeSetting(setting, c.value, block);
  const auto at = block.ParamsAEcrire.begin() + setting.index;
  // Only as many bytes as the case lists are compared. The table name cases list a ninth, still
  // 0xA0, to show that encoding stops after eight.
  EXPECT_EQ(std::vector<std::uint8_t>(at, at + static_cast<std::ptrdiff_t>(c.bytes.size())), c.bytes);
  // Encoding fills the image to write while decoding takes the image read, so this copy stands for
  // the write to the meter and the read after it.
  block.ParamsLus = block.ParamsAEcrire;
  EXPECT_EQ(meter::DecodeSetting(setting, block), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    EachType, SettingEncoding,
    ::testing::Values(
        Encoding{"Pulse Number (band 1)", std::int64_t{7}, {7}, std::int64_t{7}},
        Encoding{"Pulse Number (band 1)", 12.0, {12}, std::int64_t{12}},
        // A word reads signed: 40000 comes back as 40000 - 65536.
        Encoding{
            "IIR Filter (0 : (Max)--1000 (Min))", std::int64_t{40000}, {0x40, 0x9C}, std::int64_t{-25536}},
        Encoding{"Default Output (mA)", 4.0, {0, 0}, 4.0},
        Encoding{"Default Output (mA)", 20.0, {0xE8, 0x03}, 20.0},
        // 0.5 mA is 31.25 points, stored as 31, read as 0.496 rounded to 0.5.
        Encoding{"Max Output Delta (mA)", 0.5, {31, 0}, 0.5},
        Encoding{"Zero Adjust OFFSET", -20.0, {0x1E, 0xFB}, -20.0},
        // A single reads back as its shortest decimal, not 1.100000023841858.
        Encoding{"Low Pass Filter Factor (2 is normal value)", 1.1, {0xCD, 0xCC, 0x8C, 0x3F}, 1.1},
        Encoding{"Serial N°", std::int64_t{-1}, {0xFF, 0xFF, 0xFF, 0xFF}, std::int64_t{-1}},
        Encoding{"Table Name",
                 std::string("VALVE-US-LONG"),
                 {'V', 'A', 'L', 'V', 'E', '-', 'U', 'S', 0xA0},
                 std::string("VALVE-US")},
        Encoding{"Table Name",
                 std::string("EU"),
                 {'E', 'U', ' ', ' ', ' ', ' ', ' ', ' ', 0xA0},
                 std::string("EU")},
        Encoding{"Pulse Mode on Serial Output", true, {0xA4}, true},
        // On when bit 1 is clear; the other bits of the byte stay.
        Encoding{"Disable 4-20 mA Output for low power", false, {0xA2}, false},
        Encoding{"Disable 4-20 mA Output for low power", true, {0xA0}, true}));

TEST(SettingEncoding, RefusesWhatDoesNotFitAndLeavesTheImage) {
  struct Case {
    const char* name;
    SettingValue value;
  };
  // Each value fails for its own reason: 256 is one past a byte, 1.5 has a fraction, and text or a
  // number of the wrong kind is not converted. 600 mA would be 37250 points, above the 32767 of a
  // signed word; 1e39 exceeds a single; 4294967295 is refused although its 32 bits equal those of
  // the accepted -1.
  for (const auto& c :
       {Case{"Pulse Number (band 1)", std::int64_t{256}}, Case{"Pulse Number (band 1)", 1.5},
        Case{"Pulse Number (band 1)", std::string("7")},
        Case{"IIR Filter (0 : (Max)--1000 (Min))", std::int64_t{70000}}, Case{"Default Output (mA)", 600.0},
        Case{"Low Gain", 1e39}, Case{"Serial N°", std::int64_t{4294967295}}, Case{"Table Name", 3.0},
        Case{"Pulse Mode on Serial Output", std::int64_t{1}}, Case{"Version", std::string("1.64")}}) {
    meter::ParameterBlock block;
    EXPECT_THROW(meter::EncodeSetting(*meter::FindSetting(c.name), c.value, block), std::invalid_argument)
        << c.name << " = " << meter::FormatSettingValue(c.value);
    // A refusal must come before the first byte is stored, so the image still equals that of a new
    // block.
    EXPECT_EQ(block.ParamsAEcrire, meter::ParameterBlock().ParamsAEcrire) << c.name;
  }
}

// Four 0xFF bytes form a NaN as a single, which would not even compare equal to itself; decoding
// gives 0.0 instead. The minor version is read by its hex digits: 0x61 becomes "61", not 97.
TEST(SettingDecoding, ErasedSinglesReadZeroAndTheVersionReadsAsText) {
  meter::ParameterBlock block;
  block.ParamsLus.fill(0xFF);
  // The version bytes are set after the fill, which would otherwise overwrite them.
  block.ParamsLus[meter::pm::kVersionMajor] = 1;
  block.ParamsLus[meter::pm::kVersionMinor] = 0x61;
  EXPECT_EQ(meter::DecodeSetting(*meter::FindSetting("Low Gain"), block), SettingValue(0.0));
  EXPECT_EQ(meter::DecodeSetting(*meter::FindSetting("Version"), block), SettingValue(std::string("1.61")));
}

}  // namespace
