#pragma once
// One run of dorvane-cli: parses the command line, runs the command, writes
// the one error line and gives the exit status. The program's main and the
// tests both call it.
#include <string>
#include <vector>

#include "cli/environment.h"

namespace cli {

// `arguments` without the program name.
int Run(const std::vector<std::string>& arguments, Environment& environment);

}  // namespace cli
