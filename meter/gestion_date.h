#pragma once
// Gestion_Date: the meter's date stamps. A stamp is a signed 32-bit count of
// seconds from 1 January 1970 00:00:00 in the PC's local time, with no time
// zone. It is built by a day-of-year rule that puts every date of a leap year
// from 29 February on one day later than a plain count would; the display
// takes that day back off. Stamps already stored in meters follow this rule,
// so both directions keep it.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/clock.h"

namespace meter {

class ParameterBlock;

// A local date and time of day, as the calendar shows it.
struct DateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The 32-bit two's complement of `n`, least significant byte first.
std::array<std::uint8_t, 4> OctetsDepuisLong(std::int32_t n);
// The long of four bytes, least significant first; 0 unless exactly four are given.
std::int32_t LongDepuisOctets(std::span<const std::uint8_t> bytes);

// The stamp of a local date and time; 0 before 31 December 1899. A moment
// beyond the 32-bit range gives the nearest end of that range.
std::int32_t SecondesDepuis1970(const DateTime& moment);

// The local date and time now, from the clock.
DateTime LocalNow(const platform::Clock& clock);

// The display text of a stamp: the date in `shortDatePattern`, a space and the
// time as HH:mm:ss. Pattern letters: d, dd, M, MM, yy, yyyy; text between
// single quotes and any other character are copied. Any stamp gives a text.
std::string TexteDateHeure(double stamp, const std::string& shortDatePattern);
// The same with the user's short-date pattern (FormatDateCourte).
std::string TexteDateHeure(double stamp);
// A moment of the PC's calendar in the same text: taken as it is, without the
// stamps' day-of-year rule or their 32-bit range.
std::string TexteDateHeure(const DateTime& moment, const std::string& shortDatePattern);
std::string TexteDateHeure(const DateTime& moment);

// The time of day in the user's locale, 24-hour form, without an AM/PM
// marker; empty for a time that is no time of day.
std::string HeureLocale(int hour, int minute, int second);
// The user's short-date pattern in the letters above ("dd/MM/yyyy"), from the
// C library's locale (LC_TIME as the process set it).
std::string FormatDateCourte();

// Stamps the current local date and time into the modification date of the
// write image (bytes 69 to 72).
void EcritDateModification(ParameterBlock& block, const platform::Clock& clock);
// The four bytes of the modification date / the volume-reset date, as read.
std::array<std::uint8_t, 4> LitDateModification(const ParameterBlock& block);
std::array<std::uint8_t, 4> LitDateRazVolume(const ParameterBlock& block);

}  // namespace meter
