#include "platform/user_folders.h"

#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr const char* kProgramFolder = "dorvane";

// The variable's value when it is an absolute path; relative values are
// ignored, as the base-directory rules say.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
#ifdef _WIN32
  // The wide value: the ANSI one loses letters outside the code page.
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wideName.c_str());
#else
  const char* value = std::getenv(name);
#endif
  if (!value || !*value) return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path AccountHome() {
#ifdef _WIN32
  return AbsoluteFromEnvironment("USERPROFILE");
#else
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return {};
  std::filesystem::path home(found->pw_dir);
  return home.is_absolute() ? home : std::filesystem::path();
#endif
}

std::filesystem::path BaseFolder(const char* variable, const std::filesystem::path& underHome) {
  if (auto path = AbsoluteFromEnvironment(variable); !path.empty()) return path;
  const auto home = HomeFolder();
  return home.empty() ? std::filesystem::path() : home / underHome;
}

std::filesystem::path ProgramFolderIn(const std::filesystem::path& base) {
  return base.empty() ? base : base / kProgramFolder;
}

}  // namespace

std::filesystem::path HomeFolder() {
#ifndef _WIN32
  if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home;
#endif
  return AccountHome();
}

#ifdef _WIN32
// Windows keeps a roaming folder (%APPDATA%), which follows the user to every
// PC of a domain, and a local one (%LOCALAPPDATA%). The configuration and the
// technician's own files (settings files, backups with the update journal)
// roam; the operations log tells what this PC did, and stays on it.
std::filesystem::path DataHome() {
  return BaseFolder("APPDATA", std::filesystem::path("AppData") / "Roaming");
}
std::filesystem::path StateHome() {
  return BaseFolder("LOCALAPPDATA", std::filesystem::path("AppData") / "Local");
}
std::filesystem::path ConfigHome() {
  return BaseFolder("APPDATA", std::filesystem::path("AppData") / "Roaming");
}
#else
std::filesystem::path DataHome() {
  return BaseFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}
std::filesystem::path StateHome() {
  return BaseFolder("XDG_STATE_HOME", std::filesystem::path(".local") / "state");
}
std::filesystem::path ConfigHome() {
  return BaseFolder("XDG_CONFIG_HOME", ".config");
}
#endif

std::filesystem::path UserDataFolder() {
  return ProgramFolderIn(DataHome());
}
std::filesystem::path UserStateFolder() {
  return ProgramFolderIn(StateHome());
}
std::filesystem::path UserConfigFolder() {
  return ProgramFolderIn(ConfigHome());
}

}  // namespace platform
