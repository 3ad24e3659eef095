#pragma once
// Starting the firmware programmer from dorvane-cli: by its absolute path,
// without a shell, its standard output joined to our standard error so that
// the results on our standard output stay clean; we wait for it to end.
#include <optional>
#include <string>
#include <vector>

namespace cli {

// Its exit status; nothing when it could not be started or did not exit by
// itself (a signal ended it).
std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace cli
