#pragma once
// Which config.xml the program reads and writes. In a program folder the user
// may write (a build folder, a portable copy) it is the file there, as it has
// always been. An installed program's folder belongs to root: its config.xml
// stays the shipped defaults, and the user's copy lives in
// $XDG_CONFIG_HOME/dorvane/, read first when it exists and made from the
// shipped one the first time something must be written.
#include <filesystem>

#include "config/config_file.h"

namespace config {

// $XDG_CONFIG_HOME/dorvane/config.xml.
std::filesystem::path UserConfigPath();

// The config.xml of the program in `programFolder`.
ConfigFile ConfigFor(const std::filesystem::path& programFolder);
// The same, with the folder's access already known.
ConfigFile ConfigFor(const std::filesystem::path& programFolder, bool programFolderWritable);

}  // namespace config
