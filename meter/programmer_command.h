#pragma once
// How dorvane and dorvane-cli start the firmware programmer: which file, and the
// one text of options that fwloader reads (the device key, the run-mode
// option, the meter's unique id and the HEX file).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/message_keys.h"
#include "meter/operation_result.h"
#include "platform/process_runner.h"

namespace meter {

// The options after the program name:
// "LANGUE=English ;device=dorvane;try_both;USBID=<id>;prg=<path>". The id is
// the session's signed 32-bit UsbId in decimal; nothing is quoted. LANGUE
// carries the language chosen in config.xml; a name that could pass for
// another option (anything but letters, digits, blanks, "-" and "_") goes as
// English.
std::string ProgrammerOptions(std::int32_t usbId, const std::string& hexPath,
                              const std::string& language = config::keys::kEnglish);

// The whole command line as Windows hands it over:
// "<folder>\fwloader.exe " followed by the options.
std::string WindowsCommandLine(const std::string& folder, std::int32_t usbId, const std::string& hexPath,
                               const std::string& language = config::keys::kEnglish);

// The programmer named by its absolute path in the program's folder, and its
// arguments. On Linux the options travel as one argument, so that a path
// with blanks reaches the programmer whole.
struct ProgrammerStart {
  std::string program;
  std::vector<std::string> arguments;
};
ProgrammerStart ProgrammerStartFor(const std::filesystem::path& folder, std::int32_t usbId,
                                   const std::string& hexPath,
                                   const std::string& language = config::keys::kEnglish);

// Why a chosen HEX file cannot be handed to the programmer, or nothing. The
// programmer splits its options at ";", so a path holding one would reach it
// cut, and it would program another file or none.
inline constexpr const char* kPathWithSemicolon = config::keys::kPathWithSemicolon;
std::optional<std::string> RefusedHexPath(const std::string& hexPath);

// Where fwloader left the meter, as its exit status says: 0 programmed; 1
// failed before the meter's boot loader answered and 2 refused its options
// (nothing programmed: the meter is as it was); 3 failed with the meter in
// its boot loader. A programmer that did not start sent nothing; one that
// crashed, was stopped or gave another status leaves it unknown.
enum class MeterLeft { Programmed, AsItWas, InBootloader, Unknown };
MeterLeft MeterLeftBy(const platform::ProcessExit& exit);

// The programmer's end as an operation's result: Done after "Programming
// complete." (exit status 0), otherwise ProgrammerFailed saying how it ended
// and, when its status tells, where the meter was left.
OperationResult ProgrammerResult(const platform::ProcessExit& exit);

}  // namespace meter
