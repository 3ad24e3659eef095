#pragma once
// The user's own folders, where Linux desktops expect a program's files: the
// freedesktop.org base directories ($XDG_DATA_HOME, $XDG_STATE_HOME,
// $XDG_CONFIG_HOME). A variable that is unset, empty or relative is ignored, as
// the base directory rules ask, and the usual folder under the home folder is
// used instead.
#include <filesystem>

namespace platform {

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path dataHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path stateHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome();

}  // namespace platform
