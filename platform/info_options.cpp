/*
 * Matches a lone argument exactly and makes the exit status from the stream's state after writing;
 * with further arguments, even --help is left to the program.
 */
#include "platform/info_options.h"

#include <string_view>

#include "platform/program_version.h"

namespace platform {

void WriteVersionLine(const char* program, std::ostream& out) {
  out << program << ' ' << kVersionText << '\n';
}

std::optional<int> AnswerInfoOption(int argc, const char* const* argv, const char* program, const char* help,
                                    std::ostream& out) {
  // argv[0] is the program's name, so 2 means one argument.
  if (argc != 2) return std::nullopt;
  const std::string_view option = argv[1];
  if (option == "--help" || option == "-h") {
    out << help;
    return out ? 0 : 1;
  }
  if (option == "--version") {
    WriteVersionLine(program, out);
    return out ? 0 : 1;
  }
  return std::nullopt;
}

}  // namespace platform
