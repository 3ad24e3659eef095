#pragma once
// What dorvane lends the update of several meters: its link library and
// clock, the HEX file's check, each worker's own messages and records, and
// fwloader started beside the program as the single update starts it.
#include <string>

#include "meter/fleet_update.h"

namespace app {

class Session;

// Everything is taken from `session` now, on the window's thread: the workers
// only call what it holds.
meter::FleetSetup FleetSetupFor(Session& session, const std::string& hexPath);

}  // namespace app
