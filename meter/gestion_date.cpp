/*
 * Converts between calendar moments, 32-bit stamps in seconds from 1970 and the four bytes of a
 * stamp, and writes moments as text. Stamps count local wall-clock time; no time zone is applied
 * when one is made or shown. SecondesDepuis1970 counts dates from 29 February of a leap year a day
 * late, and the stamp form of TexteDateHeure takes that day back, so the two must change together.
 * Date text goes through one pattern formatter, fed by the platform's pattern or by a translated
 * strftime format.
 */
#include "meter/gestion_date.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <tuple>

#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "platform/local_time.h"

namespace meter {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Far enough for any 32-bit stamp; keeps the calendar arithmetic in range.
constexpr double kStampLimit = 1e11;

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Days from 1 January 1970 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count as the end of the year before, so a leap day falls last in its year
  // and shifts no month start.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years, which keeps yoe within
  // 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: day 59 gives year 370 of its era and day 0 of a year that starts
// in March, hence 1 March 1970.
CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2), m, d};
}

// Pads to two digits but never cuts: 7 gives "07" and 123 stays "123".
std::string TwoDigits(std::int64_t n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(n));
  return buffer;
}

// Names are English whatever the locale; only the pattern around them follows it.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A date in a short-date pattern of the letters d, M, y; quoted text and other characters are copied.
std::string FormatDate(const CivilDate& date, std::int64_t days, const std::string& pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const auto close = pattern.find('\'', i + 1);
      // A quote that is never closed takes the rest of the pattern as plain text.
      out += pattern.substr(i + 1, (close == std::string::npos ? pattern.size() : close) - i - 1);
      i = close == std::string::npos ? pattern.size() : close + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    i += run;
    if (c == 'd') {
      // Adding 11, which is 4 for Thursday plus 7, keeps the sum positive for days before 1970:
      // day -1 gives 10 % 7 = 3, Wednesday.
      const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
      out += run == 1   ? std::to_string(date.day)
             : run == 2 ? TwoDigits(date.day)
             : run == 3 ? std::string(kDays[weekday], 3)
                        : kDays[weekday];
    } else if (c == 'M') {
      const char* name = kMonths[date.month - 1];
      out += run == 1   ? std::to_string(date.month)
             : run == 2 ? TwoDigits(date.month)
             : run == 3 ? std::string(name, 3)
                        : name;
    } else if (c == 'y') {
      const std::int64_t shortYear = ((date.year % 100) + 100) % 100;
      out += run == 1   ? std::to_string(shortYear)
             : run == 2 ? TwoDigits(shortYear)
                        : std::to_string(date.year);
    } else {
      out.append(run, c);
    }
  }
  return out;
}

// A strftime date format of the C library's locale in the pattern letters.
std::string PatternFromStrftime(const std::string& format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      const char c = format[i];
      // A literal d, M or y is quoted, or FormatDate would replace it with part of the date.
      out += (c == 'd' || c == 'M' || c == 'y' || c == '\'') ? std::string("'") + c + "'" : std::string(1, c);
      continue;
    }
    switch (format[++i]) {
      case 'd':
        out += "dd";
        break;
      case 'e':
        out += "d";
        break;
      case 'm':
        out += "MM";
        break;
      case 'y':
        out += "yy";
        break;
      case 'Y':
        out += "yyyy";
        break;
      case 'b':
      case 'h':
        out += "MMM";
        break;
      case 'B':
        out += "MMMM";
        break;
      case 'a':
        out += "ddd";
        break;
      case 'A':
        out += "dddd";
        break;
      case 'D':
        out += "MM/dd/yy";
        break;
      case 'F':
        out += "yyyy-MM-dd";
        break;
      case '%':
        out += '%';
        break;
      default:
        break;  // era and other fields have no pattern letter
    }
  }
  return out;
}

// The locale's time format with every hour in 24-hour form and no AM/PM marker.
std::string TwentyFourHourFormat(const std::string& format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    // Taking the character after the percent sign here keeps pairs together, so "%%" passes
    // through whole. "%I:%M:%S %p" becomes "%H:%M:%S " and loses its last space below.
    const char c = format[++i];
    switch (c) {
      case 'I':
      case 'l':
      case 'k':
        out += "%H";
        break;
      case 'r':
      case 'T':
        out += "%H:%M:%S";
        break;
      case 'p':
      case 'P':
        break;
      default:
        out += '%';
        out += c;
        break;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? "%H:%M:%S" : out;
}

}  // namespace

// Low byte first: 0x12345678 gives 78 56 34 12. The unsigned copy keeps the bit pattern of
// negative numbers, so -1 gives four bytes of FF.
std::array<std::uint8_t, 4> OctetsDepuisLong(std::int32_t n) {
  const auto bits = static_cast<std::uint32_t>(n);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::int32_t LongDepuisOctets(std::span<const std::uint8_t> bytes) {
  // A wrong length gives 0, which a caller cannot tell from four zero bytes.
  if (bytes.size() != 4) return 0;
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

std::int32_t SecondesDepuis1970(const DateTime& moment) {
  // Dates before 31 December 1899 give 0, not a negative stamp.
  if (std::tie(moment.year, moment.month, moment.day) < std::tuple(1899, 12, 31)) return 0;
  const std::int64_t dayOfYear =
      DaysFromCivil(moment.year, moment.month, moment.day) - DaysFromCivil(moment.year, 1, 1);
  // The day of the year counted from 1 January 1970, which has no 29 February,
  // and then moved to the moment's year as a calendar step.
  const CivilDate in1970 = CivilFromDays(dayOfYear);
  // For 29 February 2024 the day index is 59, which is 1 March in 1970 and so becomes 1 March
  // 2024, one day late.
  const std::int64_t days = DaysFromCivil(in1970.year + moment.year - 1970, in1970.month, in1970.day);
  const std::int64_t stamp =
      days * kSecondsPerDay + moment.hour * 3600LL + moment.minute * 60LL + moment.second;
  // Out-of-range moments stop at the nearest limit instead of wrapping: anything after 03:14:07 on
  // 19 January 2038 gives the largest stamp.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(stamp, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

DateTime LocalNow(const platform::Clock& clock) {
  const std::time_t now = clock.wallTime();
  std::tm local{};
  platform::LocalTimeOf(now, local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string TexteDateHeure(double stamp, const std::string& shortDatePattern) {
  // NaN would pass through the clamp, and its conversion to an integer is undefined; it is shown
  // as stamp 0.
  if (std::isnan(stamp)) stamp = 0;
  const auto seconds = static_cast<std::int64_t>(std::floor(std::clamp(stamp, -kStampLimit, kStampLimit)));
  // Floor division throughout, so that a negative stamp is a moment before 1970.
  std::int64_t days = seconds / kSecondsPerDay;
  // The remainder takes the sign of the stamp: -1 leaves -1 here, which becomes 86399 on day -1,
  // or 23:59:59 on 31 December 1969.
  std::int64_t ofDay = seconds % kSecondsPerDay;
  if (ofDay < 0) {
    ofDay += kSecondsPerDay;
    --days;
  }
  CivilDate date = CivilFromDays(days);
  // The stamp of a leap year's date from 29 February on is one day late.
  if (date.year % 4 == 0 && (date.month > 2 || (date.month == 2 && date.day > 28)))
    date = CivilFromDays(--days);
  // The correction above moved days along with date, so the weekday name still matches the date
  // shown.
  return FormatDate(date, days, shortDatePattern) + " " + TwoDigits(ofDay / 3600) + ":" +
         TwoDigits(ofDay / 60 % 60) + ":" + TwoDigits(ofDay % 60);
}

std::string TexteDateHeure(double stamp) {
  return TexteDateHeure(stamp, FormatDateCourte());
}

// The calendar date is used as given, without the leap-year correction; days serves only the
// weekday. The month must be 1 to 12, since FormatDate indexes the month names with it.
std::string TexteDateHeure(const DateTime& moment, const std::string& shortDatePattern) {
  const std::int64_t days = DaysFromCivil(moment.year, moment.month, moment.day);
  return FormatDate({moment.year, moment.month, moment.day}, days, shortDatePattern) + " " +
         TwoDigits(moment.hour) + ":" + TwoDigits(moment.minute) + ":" + TwoDigits(moment.second);
}

std::string TexteDateHeure(const DateTime& moment) {
  return TexteDateHeure(moment, FormatDateCourte());
}

std::string HeureLocale(int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return {};
  std::tm time{};
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  char buffer[255];
  // A result too long for the buffer makes strftime return 0, and the text is then empty, as for
  // an hour, minute or second out of range.
  const std::size_t length =
      std::strftime(buffer, sizeof buffer, TwentyFourHourFormat(platform::LocaleTimeFormat()).c_str(), &time);
  return std::string(buffer, length);
}

std::string FormatDateCourte() {
  // A ready pattern from the platform wins; the strftime format is translated only when there is
  // none.
  if (auto pattern = platform::LocaleShortDatePattern(); !pattern.empty()) return pattern;
  return PatternFromStrftime(platform::LocaleDateFormat());
}

void EcritDateModification(ParameterBlock& block, const platform::Clock& clock) {
  block.WriteLongParams(pm::kModificationDate, SecondesDepuis1970(LocalNow(clock)));
}

// The bytes come low byte first, the order LongDepuisOctets expects.
std::array<std::uint8_t, 4> LitDateModification(const ParameterBlock& block) {
  return OctetsDepuisLong(block.ReadLongParams(pm::kModificationDate));
}

std::array<std::uint8_t, 4> LitDateRazVolume(const ParameterBlock& block) {
  return OctetsDepuisLong(block.ReadLongParams(pm::kVolumeResetDate));
}

}  // namespace meter
