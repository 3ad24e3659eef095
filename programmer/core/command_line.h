#pragma once
// The programmer's command line: one text of options separated by ";", each a
// name alone or "name=value".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "programmer/core/ini_file.h"
#include "programmer/core/settings.h"

namespace programmer {

// The command line as one text. The system hands the program its arguments one
// by one; joined by single blanks, one quoted argument and several plain ones
// (a path with blanks split by a shell) give the same text.
std::string JoinArguments(int argc, const char* const* argv);

// What the options said beyond the settings themselves.
struct ParsedOptions {
  // The CMDLEN option, for identification without a device; nothing when not
  // given or not numeric.
  std::optional<std::int64_t> cmdLenOption;
};

// True when an option of that name (any case) is on the command line.
bool HasOption(const std::string& commandLine, const std::string& name);

// Applies every option to `settings`. The device's TARGET comes from `ini`
// (K-NODEPILE takes it from [K-NODE]). `warn` shows the warning for a
// USBID that is not numeric or does not fit in 32 bits; parsing goes on.
ParsedOptions ParseCommandLine(const std::string& commandLine, const IniFile& ini, Settings& settings,
                               const std::function<void(const std::string&)>& warn);

// The section that names a device's chips: [K-NODE] for K-NODEPILE, the
// device's own otherwise.
std::string TargetSection(const std::string& device);

}  // namespace programmer
