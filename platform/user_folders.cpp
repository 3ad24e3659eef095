#include "platform/user_folders.h"

#include <cstdlib>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// An absolute path from the variable `name`, or nothing.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeFolder() {
#ifdef _WIN32
  if (auto home = AbsoluteFromEnvironment("USERPROFILE"); !home.empty()) return home;
#else
  if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home;
  // A service or a stripped environment may have no HOME: the password
  // database still knows the user's home.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
    return entry->pw_dir;
#endif
  std::error_code ignored;
  return std::filesystem::temp_directory_path(ignored);
}

std::filesystem::path BaseFolder(const char* variable, const char* underHome) {
  if (auto path = AbsoluteFromEnvironment(variable); !path.empty()) return path;
  return HomeFolder() / underHome;
}

}  // namespace

std::filesystem::path dataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path stateHome() { return BaseFolder("XDG_STATE_HOME", ".local/state"); }
std::filesystem::path configHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace platform
