#pragma once
// The control commands of a running ardv-sim (unplug, plug, silent, fault,
// frequency, list, quit).
#include <string>

#include "sim/service.h"

namespace sim {

struct CommandResult {
  std::string output;  // what to print, one or more lines, may be empty
  bool quit = false;
};

// Runs one command line against the service. Errors come back as output
// starting with "error:"; the service carries on.
CommandResult runConsoleCommand(Service& service, const std::vector<DeviceSpec>& devices,
                                const std::string& line);

}  // namespace sim
