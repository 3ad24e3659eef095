#pragma once
// A settings file given on the command line, loaded; a file that cannot be
// read or is not a settings file is bad input (exit 2), and nothing is sent.
#include <optional>
#include <string>

#include "cli/outcome.h"
#include "meter/settings_file.h"

namespace cli {

struct LoadedSettings {
  std::optional<meter::SettingsSnapshot> snapshot;
  Outcome outcome;  // FileUnreadable when there is no snapshot
};

LoadedSettings LoadSettings(const std::string& file);

}  // namespace cli
