#pragma once
// Where the user's own files go, by the XDG base-directory rules: a variable
// that holds an absolute path names the folder; unset, empty or relative, the
// standard folder under the home folder takes its place. The program folder
// holds only what ships and may be read-only.
#include <filesystem>

namespace platform {

// On Windows the same three come from %APPDATA% (data, configuration) and
// %LOCALAPPDATA% (state), each with its standard folder under %USERPROFILE%
// when unset or relative.

// $HOME (or, without it, the account's home folder; %USERPROFILE% on
// Windows); empty when neither is known.
std::filesystem::path HomeFolder();
// $XDG_DATA_HOME or ~/.local/share: settings files and backups.
std::filesystem::path DataHome();
// $XDG_STATE_HOME or ~/.local/state: the operations log.
std::filesystem::path StateHome();
// $XDG_CONFIG_HOME or ~/.config: the user's configuration.
std::filesystem::path ConfigHome();

// This program's folder in each of them: <home>/dorvane. Empty when the home
// folder is unknown and the variable unset.
std::filesystem::path UserDataFolder();
std::filesystem::path UserStateFolder();
std::filesystem::path UserConfigFolder();

}  // namespace platform
