// Settings as a technician reads them outside the screens: dates, unit codes
// with their names, flow ranges with their unit, the valve by name, and the
// same for values as the operations log holds them.
#include "meter/readable_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "meter/firmware_version.h"
#include "meter/gestion_date.h"
#include "meter/parameter_map.h"
#include "tests/meter/settings_blocks.h"

namespace {

namespace pm = meter::pm;
using meter::testing::FactoryBlock;
using meter::testing::With;

// The short date of the C locale ("MM/dd/yy") and local time in UTC.
class ReadableValue : public ::testing::Test {
 protected:
  ReadableValue() : locale_(std::setlocale(LC_TIME, nullptr)) {
    std::setlocale(LC_TIME, "C");
    const char* tz = std::getenv("TZ");
    if (tz) tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~ReadableValue() override {
    std::setlocale(LC_TIME, locale_.c_str());
    if (tz_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", tz_.c_str(), 1);
    tzset();
  }

  static std::string Text(const meter::BlockImage& image, std::string_view name,
                          const meter::ValueNames& names) {
    return meter::ReadableValue(*meter::FindSetting(name), meter::BlockOf(image), names);
  }

  const meter::ValueNames names_{{"USgal/min", "USgal/h", "l/s"}, nullptr};

 private:
  std::string locale_, tz_;
};

TEST_F(ReadableValue, DatesReadAsTheScreensShowTheMetersDates) {
  const auto block = FactoryBlock(1, 0x64);  // both dates 1736933400: 15 January 2025 09:30:00
  EXPECT_EQ(Text(block, "Programming date", names_), "01/15/25 09:30:00");
  EXPECT_EQ(Text(block, "Start Date/Time", names_), "01/15/25 09:30:00");
  // A leap year's stamp follows the meter's day-of-year rule, as on the screens.
  const auto leap =
      With(block, "Programming date", std::int64_t{meter::SecondesDepuis1970({2024, 3, 1, 8, 0, 0})});
  EXPECT_EQ(Text(leap, "Programming date", names_), "03/01/24 08:00:00");
}

TEST_F(ReadableValue, UnitCodesCarryTheirNamesAndFlowRangesTheirUnit) {
  auto block = FactoryBlock(1, 0x64);
  block = With(block, "Meter Units", std::int64_t{0});
  block = With(block, "Units", std::int64_t{2});
  block = With(block, "Max Value", 60.0);
  block = With(block, "Flow Range 20 mA", 227.0);
  EXPECT_EQ(Text(block, "Meter Units", names_), "USgal/min (0)");
  EXPECT_EQ(Text(block, "Units", names_), "l/s (2)");
  EXPECT_EQ(Text(block, "Max Value", names_), "60 USgal/min");
  EXPECT_EQ(Text(block, "Flow Range 20 mA", names_), "227 l/s");
  EXPECT_EQ(Text(block, "Pulse Width", names_), "10 x 10 ms");
  // A code that the list does not name stays a number, its unit said in words.
  const auto unknown = With(block, "Meter Units", std::int64_t{9});
  EXPECT_EQ(Text(unknown, "Meter Units", names_), "9");
  EXPECT_EQ(Text(unknown, "Max Value", names_), "60 meter flow unit");
}

TEST_F(ReadableValue, TheValveTableSizeAndTypeByTheirNamesWhereTheTablesKnowThem) {
  const config::XMLCoefAccess tables(std::filesystem::path(DORVANE_SOURCE_DIR) / "data");
  const meter::ValueNames names{{}, &tables};
  const auto block = FactoryBlock(1, 0x64);  // US table VALVE-US, size 1, valve 1
  EXPECT_EQ(Text(block, "Valve Table", names), "US table (0)");
  EXPECT_EQ(Text(block, "Size", names), "1.5 (1)");
  EXPECT_EQ(Text(block, "Valve Type", names), "Globe 1.5 in (1)");
  EXPECT_EQ(Text(With(block, "Valve Table", std::int64_t{1}), "Valve Table", names), "metric table (1)");
  // A valve beyond the list, a table that is not there, or no tables at all: the number.
  EXPECT_EQ(Text(With(block, "Valve Type", std::int64_t{200}), "Valve Type", names), "200");
  EXPECT_EQ(Text(With(block, "Table Name", std::string("NONE")), "Valve Type", names), "1");
  EXPECT_EQ(Text(block, "Valve Type", names_), "1");
}

TEST_F(ReadableValue, ComparisonsGetTheTextsOfTheirTwoBlocks) {
  const auto left = With(FactoryBlock(1, 0x64), "Meter Units", std::int64_t{0});
  const auto right = With(With(left, "Meter Units", std::int64_t{2}), "Programming date", std::int64_t{0});
  auto differences = meter::CompareBlocks(left, right);
  ASSERT_EQ(differences.size(), 2u);
  // Without names: dates already read as dates.
  EXPECT_EQ(differences[0].name, "Programming date");
  EXPECT_EQ(differences[0].left, "1736933400");
  EXPECT_EQ(differences[0].rightText, "01/01/70 00:00:00");
  meter::DescribeValues(differences, left, right, names_);
  EXPECT_EQ(differences[1].name, "Meter Units");
  EXPECT_EQ(differences[1].left, "0");
  EXPECT_EQ(differences[1].leftText, "USgal/min (0)");
  EXPECT_EQ(differences[1].rightText, "l/s (2)");
}

TEST_F(ReadableValue, LoggedValuesAndTimes) {
  EXPECT_EQ(meter::ReadableLoggedValue("Programming date", "1736933400 meter seconds", names_),
            "01/15/25 09:30:00");
  EXPECT_EQ(meter::ReadableLoggedValue("Units", "2 flow unit code", names_), "l/s (2)");
  EXPECT_EQ(meter::ReadableLoggedValue("Valve Table", "1", names_), "metric table (1)");
  EXPECT_EQ(meter::ReadableLoggedValue("IIR Filter (0 : (Max)--1000 (Min))", "350", names_), "350");
  EXPECT_EQ(meter::ReadableLoggedValue("No Such Setting", "7", names_), "7");
  EXPECT_EQ(meter::ReadableLoggedValue("Units", "", names_), "");
  // A change logged with its texts keeps them.
  const auto kept =
      meter::ReadableChange({"Units", "2 flow unit code", "0 flow unit code", "l/s (2)", ""}, names_);
  EXPECT_EQ(kept.beforeText, "l/s (2)");
  EXPECT_EQ(kept.afterText, "USgal/min (0)");

  EXPECT_EQ(meter::ReadableLogTime("2026-12-16T16:05:00Z"), "12/16/26 16:05:00");
  EXPECT_EQ(meter::ReadableLogTime("2024-12-31T23:59:59Z"), "12/31/24 23:59:59");
  EXPECT_EQ(meter::ReadableLogTime("2026-12-16T16:0"), "2026-12-16T16:0");
}

}  // namespace
