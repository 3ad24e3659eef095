#pragma once
// --help and --version, answered on standard output before a program opens
// any window, so that they work without a display.
#include <optional>
#include <ostream>

namespace platform {

// When the only argument is --help (or -h) or --version, writes the help text
// or "<program> <version>" to `out` and gives the exit status; otherwise
// nothing, and the program runs as usual.
std::optional<int> AnswerInfoOption(int argc, const char* const* argv, const char* program, const char* help,
                                    std::ostream& out);

// "<program> <version>", the line of --version.
void WriteVersionLine(const char* program, std::ostream& out);

}  // namespace platform
