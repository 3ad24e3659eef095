/*
 * Holds the help text as one compile-time constant that all including sources share, because it is
 * inline.
 */
#pragma once
// The text of dorvane --help.

namespace app {

// A raw string: line breaks and quotes are printed as typed, and the text ends with a line break
// of its own. Anything added between the parentheses, even a comment, becomes part of the help.
inline constexpr const char* kUsage = R"(Usage: dorvane [--help | --version] [Qt options]

The service tool of the Dorvane R310 flow meter: reads and changes the
meter's settings, shows its live measurements, calibrates it, writes
production reports and updates its firmware through fwloader.

  --help      show this text
  --version   show the program's version

Files: config.xml, "Table US.xml", "Table EU.xml" and fwloader.INI ship
beside the program. When the program's folder cannot be written (an
installed copy), the user's config.xml is $XDG_CONFIG_HOME/dorvane/config.xml
(~/.config/dorvane/config.xml), made from the shipped one the first time a
setting is kept, and production reports are proposed in
$XDG_DATA_HOME/dorvane/reports (~/.local/share/dorvane/reports).

Devices are reached through the link library beside the program; with the
simulator ardv-sim, ARDV_DEVICE_DIR names its device folder.
)";

}  // namespace app
