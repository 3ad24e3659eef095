#pragma once
// The programmer's command line, everything after the program name as one
// text. Windows hands a program exactly that text (the main program builds it
// unquoted, so a HEX path may hold blanks); other systems hand the arguments
// one by one, and they are joined.
#include <string>

namespace programmer {

// The options text of a Windows command line: the program name is taken off
// as Windows reads it (up to the closing quote when it starts with one), or
// as the whole `programPath` when the line starts with it unquoted and it
// holds blanks; then the blanks that follow.
std::string ArgumentsText(const std::string& commandLine, const std::string& programPath);

// This program's options text: from the system's one text on Windows (as
// UTF-8), from the joined arguments elsewhere.
std::string ProgramCommandLine(int argc, const char* const* argv);

}  // namespace programmer
