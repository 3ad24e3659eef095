#pragma once
// Starting the firmware programmer from dorvane-cli: by its absolute path,
// without a shell, its standard output joined to our standard error so that
// the results on our standard output stay clean; we wait for it to end.
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace cli {

// How it ended: not started, crashed (a signal ended it) or its exit status,
// which for fwloader tells where it left the meter (meter::MeterLeftBy).
platform::ProcessExit RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace cli
