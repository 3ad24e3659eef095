#pragma once
// The commands of dorvane-cli, one file each. A command writes its results on
// standard output and gives its outcome; the run turns the outcome into the
// error line and the exit status.
#include "cli/command_line.h"
#include "cli/environment.h"
#include "cli/meter_link.h"
#include "cli/outcome.h"
#include "config/config_file.h"
#include "meter/readable_value.h"

namespace cli {

struct Context {
  Environment& environment;
  const config::ConfigFile& config;  // messages and unit lists
  MeterLink& meter;
  meter::ValueNames names = {};  // unit and valve names for the readable values
  Console& console() { return environment.console; }
};

Outcome RunList(const Request& request, Context& context);
Outcome RunRead(const Request& request, Context& context);
Outcome RunMonitor(const Request& request, Context& context);
Outcome RunLog(const Request& request, Context& context);
Outcome RunSave(const Request& request, Context& context);
Outcome RunDiff(const Request& request, Context& context);
Outcome RunRestore(const Request& request, Context& context);
Outcome RunResetVolume(const Request& request, Context& context);
Outcome RunFactoryValues(const Request& request, Context& context);
Outcome RunUpdate(const Request& request, Context& context);
// update of several meters, or of any with --json (command_update_many.cpp).
Outcome RunUpdateMany(const Request& request, Context& context);
Outcome RunRecover(const Request& request, Context& context);

}  // namespace cli
