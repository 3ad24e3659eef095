#pragma once
// Calendar time and the user's date and time forms, where the C library of
// each system differs: the reentrant conversions of POSIX, the _s forms and
// the user's locale settings on Windows.
#include <ctime>
#include <string>

namespace platform {

// The moment in the local time zone, or in UTC; false when it cannot be
// represented.
bool LocalTimeOf(std::time_t moment, std::tm& local);
bool UtcTimeOf(std::time_t moment, std::tm& utc);
// The moment of a UTC calendar time; -1 when it has none.
std::time_t MomentOfUtc(std::tm& utc);

// The user's short date as a pattern of d, M and y letters (literal text in
// single quotes), as Windows keeps it; empty where the system keeps it as a
// strftime format instead (LocaleDateFormat).
std::string LocaleShortDatePattern();
// The user's date and time of day as strftime formats (the C library's
// locale on POSIX; on Windows, whose C library has no such query, the
// time of day is the 24-hour form and the date comes from the pattern).
std::string LocaleDateFormat();
std::string LocaleTimeFormat();

}  // namespace platform
