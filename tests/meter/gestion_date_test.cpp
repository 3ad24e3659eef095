// The meter's date stamps: bytes, the day-of-year rule both ways, display texts.
#include "meter/gestion_date.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <vector>

#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "platform/testing/test_clock.h"

namespace {

using meter::DateTime;

// The ordinary calendar count, used as the reference for the stamps. timegm reads the fields as
// UTC, so the machine's time zone plays no part; tm wants years from 1900 and months from 0.
std::int64_t PlainSeconds(const DateTime& d) {
  std::tm t{};
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  t.tm_mday = d.day;
  t.tm_hour = d.hour;
  t.tm_min = d.minute;
  t.tm_sec = d.second;
  return timegm(&t);
}

const char* const kPattern = "dd/MM/yyyy";

// Midnight is a whole multiple of 86400 seconds, so the division is exact before 1970 too.
std::int64_t DaysSince1970(int year, int month, int day) {
  return PlainSeconds({year, month, day, 0, 0, 0}) / 86400;
}

// The low byte comes first and negative numbers are in two's complement: 0x12345678 becomes 78 56
// 34 12.
TEST(GestionDate, LongsAndTheirBytes) {
  struct Case {
    std::int32_t n;
    std::array<std::uint8_t, 4> bytes;
  };
  const Case cases[] = {{-1, {0xFF, 0xFF, 0xFF, 0xFF}},
                        {0, {0, 0, 0, 0}},
                        {10, {10, 0, 0, 0}},
                        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
                        {INT32_MIN, {0, 0, 0, 0x80}},
                        {INT32_MAX, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const auto& c : cases) {
    EXPECT_EQ(meter::OctetsDepuisLong(c.n), c.bytes) << c.n;
    EXPECT_EQ(meter::LongDepuisOctets(c.bytes), c.n);
  }
  // Only exactly four bytes make a long; a shorter or longer run gives 0, not a partial value.
  const std::vector<std::uint8_t> three{1, 2, 3}, five{1, 2, 3, 4, 5};
  EXPECT_EQ(meter::LongDepuisOctets(three), 0);
  EXPECT_EQ(meter::LongDepuisOctets(five), 0);
}

// In a leap year the stamp runs one day ahead of the calendar from 29 February on: 29 February
// 2024 gets the seconds of 1 March, while 28 February is unchanged. Other years have no shift.
// Leap years before 1970 follow the same rule, as 1 July 1968 shows.
TEST(GestionDate, TheDayOfYearRule) {
  struct Case {
    DateTime moment;
    DateTime stampOf;  // the plain moment whose seconds the stamp is
  };
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}},
      {{1970, 1, 2, 0, 0, 1}, {1970, 1, 2, 0, 0, 1}},
      {{2024, 2, 28, 8, 0, 0}, {2024, 2, 28, 8, 0, 0}},
      {{2024, 2, 29, 12, 0, 0}, {2024, 3, 1, 12, 0, 0}},
      {{2024, 3, 1, 0, 0, 0}, {2024, 3, 2, 0, 0, 0}},
      {{2024, 12, 31, 23, 0, 0}, {2025, 1, 1, 23, 0, 0}},
      {{2023, 12, 31, 23, 59, 59}, {2023, 12, 31, 23, 59, 59}},
      {{2025, 6, 15, 14, 30, 5}, {2025, 6, 15, 14, 30, 5}},
      {{1968, 7, 1, 0, 0, 0}, {1968, 7, 2, 0, 0, 0}},
      {{1969, 12, 31, 23, 59, 59}, {1969, 12, 31, 23, 59, 59}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(meter::SecondesDepuis1970(c.moment), PlainSeconds(c.stampOf))
        << c.moment.year << "-" << c.moment.month;
  EXPECT_EQ(meter::SecondesDepuis1970({1970, 1, 2, 0, 0, 1}), 86401);
  // Both ends lie outside 32 bits and are handled differently: a moment too early gives 0, not
  // INT32_MIN, while one too late stops at INT32_MAX.
  EXPECT_EQ(meter::SecondesDepuis1970({1899, 12, 30, 12, 0, 0}), 0);
  EXPECT_EQ(meter::SecondesDepuis1970({2100, 1, 1, 0, 0, 0}), INT32_MAX);
}

// Reading a stamp takes the leap-year day off again: 29 February 2024 is stored as the seconds of
// 1 March and still shows as 29/02/2024.
TEST(GestionDate, StampsShowTheMomentTheyWereMadeFrom) {
  struct Case {
    DateTime moment;
    const char* text;
  };
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, "01/01/1970 00:00:00"},
      {{2024, 2, 29, 10, 0, 0}, "29/02/2024 10:00:00"},
      {{2024, 3, 1, 0, 0, 0}, "01/03/2024 00:00:00"},
      {{2024, 2, 28, 23, 59, 59}, "28/02/2024 23:59:59"},
      {{2024, 12, 30, 6, 7, 8}, "30/12/2024 06:07:08"},
      {{2023, 7, 14, 18, 45, 0}, "14/07/2023 18:45:00"},
      {{2000, 2, 29, 0, 0, 0}, "29/02/2000 00:00:00"},
      // The rule's one loss: 31 December of a leap year has the stamp of 1 January.
      {{2024, 12, 31, 23, 0, 0}, "01/01/2025 23:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(meter::TexteDateHeure(meter::SecondesDepuis1970(c.moment), kPattern), c.text);
}

// Every day a 32-bit stamp can hold reads back as itself, but for the one
// the rule cannot tell apart (31 December of a leap year).
TEST(GestionDate, EveryDayRoundTripsThroughItsStamp) {
  // Whole years only: 32 bits reach from mid-December 1901 to 19 January 2038, so no stamp in this
  // loop meets the limits.
  for (std::int64_t days = DaysSince1970(1902, 1, 1); days < DaysSince1970(2038, 1, 1); ++days) {
    // An uneven time of day makes a mix-up of hours, minutes and seconds show in the text.
    std::time_t plain = static_cast<std::time_t>(days * 86400 + 13 * 3600 + 14 * 60 + 15);
    std::tm t{};
    gmtime_r(&plain, &t);
    const DateTime moment{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 13, 14, 15};
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &t);
    // Division by 4 is enough to find leap years here, because 2000 is one and neither 1900 nor
    // 2100 is in the loop.
    const bool lost = moment.month == 12 && moment.day == 31 && moment.year % 4 == 0;
    if (lost) continue;
    ASSERT_EQ(meter::TexteDateHeure(meter::SecondesDepuis1970(moment), kPattern), text);
  }
}

TEST(GestionDate, AnyStampGivesAText) {
  EXPECT_EQ(meter::TexteDateHeure(-1, kPattern), "31/12/1969 23:59:59");
  EXPECT_EQ(meter::TexteDateHeure(0, "d.M.yy"), "1.1.70 00:00:00");
  EXPECT_EQ(meter::TexteDateHeure(0, "yyyy-MM-dd"), "1970-01-01 00:00:00");
  // Quoted text is copied as it stands, so 'dd' stays dd. The time follows whatever date pattern
  // is given.
  EXPECT_EQ(meter::TexteDateHeure(0, "dddd d MMMM yyyy 'dd'"), "Thursday 1 January 1970 dd 00:00:00");
  // Neither value fits an integer count of seconds, so only a non-empty text is required, not a
  // particular date.
  EXPECT_FALSE(meter::TexteDateHeure(1e300, kPattern).empty());
  EXPECT_FALSE(meter::TexteDateHeure(std::nan(""), kPattern).empty());
}

TEST(GestionDate, TheCLocaleGivesItsPatternAndTwentyFourHourTime) {
  // The locale belongs to the whole process; setting it here keeps the expected texts independent
  // of the user's environment.
  std::setlocale(LC_TIME, "C");
  EXPECT_EQ(meter::FormatDateCourte(), "MM/dd/yy");
  EXPECT_EQ(meter::TexteDateHeure(0), "01/01/70 00:00:00");
  EXPECT_EQ(meter::HeureLocale(13, 5, 9), "13:05:09");
  // Hour 24 is outside the day and gives an empty text rather than wrapping to 00.
  EXPECT_EQ(meter::HeureLocale(24, 0, 0), "");
}

TEST(GestionDate, TheModificationDateGoesIntoTheWriteImage) {
  platform::fakes::TestClock clock;
  // The zone is fixed so that 09:00 on the clock is also 09:00 local time on any machine; tzset
  // makes the C library take up the new TZ.
  setenv("TZ", "UTC", 1);
  tzset();
  clock.setWallTime(PlainSeconds({2024, 3, 1, 9, 0, 0}));
  meter::ParameterBlock block;
  meter::EcritDateModification(block, clock);
  const auto expected = meter::OctetsDepuisLong(meter::SecondesDepuis1970({2024, 3, 1, 9, 0, 0}));
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(block.ParamsAEcrire[meter::pm::kModificationDate + i], expected[i]);
  EXPECT_EQ(block.ParamsLus[meter::pm::kModificationDate], 0);  // only the write image

  // Copying the write image over the read image stands for a write followed by a read, since both
  // getters below look in ParamsLus.
  block.ParamsLus = block.ParamsAEcrire;
  block.ParamsLus[meter::pm::kVolumeResetDate] = 10;
  EXPECT_EQ(meter::LitDateModification(block), expected);
  EXPECT_EQ(meter::LitDateRazVolume(block), (std::array<std::uint8_t, 4>{10, 0, 0, 0}));
}

}  // namespace
