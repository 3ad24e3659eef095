#include "platform/local_time.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace platform {

#ifdef _WIN32
bool LocalTimeOf(std::time_t moment, std::tm& local) {
  return localtime_s(&local, &moment) == 0;
}
bool UtcTimeOf(std::time_t moment, std::tm& utc) {
  return gmtime_s(&utc, &moment) == 0;
}
std::time_t MomentOfUtc(std::tm& utc) {
  return _mkgmtime(&utc);
}

// Windows keeps the short date as the pattern its date pickers show
// ("dd/MM/yyyy"); its letters are those the programs' date texts use.
std::string LocaleShortDatePattern() {
  wchar_t wide[96] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, wide, 96);
  if (length <= 1) return "dd/MM/yyyy";
  std::string pattern;
  // The pattern's letters and separators; a letter outside ASCII (a rare
  // literal) stands as a question mark rather than break the date.
  for (int i = 0; i + 1 < length; ++i) pattern += wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
  return pattern;
}
std::string LocaleDateFormat() {
  return "%x";
}
std::string LocaleTimeFormat() {
  return "%H:%M:%S";
}
#else
bool LocalTimeOf(std::time_t moment, std::tm& local) {
  return localtime_r(&moment, &local) != nullptr;
}
bool UtcTimeOf(std::time_t moment, std::tm& utc) {
  return gmtime_r(&moment, &utc) != nullptr;
}
std::time_t MomentOfUtc(std::tm& utc) {
  return timegm(&utc);
}
std::string LocaleShortDatePattern() {
  return {};
}
std::string LocaleDateFormat() {
  return nl_langinfo(D_FMT);
}
std::string LocaleTimeFormat() {
  return nl_langinfo(T_FMT);
}
#endif

}  // namespace platform
