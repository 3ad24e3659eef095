/*
 * Finds where the program name ends in a command line and returns the text after it. On Windows
 * the system's line and the program's own path go through ArgumentsText as UTF-8; elsewhere argc
 * and argv go straight to JoinArguments.
 */
#include "programmer/core/program_command_line.h"

#include <cctype>

#include "programmer/core/command_line.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace programmer {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Windows file names do not depend on case.
bool StartsWithPath(const std::string& text, const std::string& path) {
  if (path.empty() || text.size() < path.size()) return false;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(path[i])))
      return false;
  // The match must end at a blank or at the end of the line: the path "C:\a b" does not match a
  // line that starts with "C:\a bc".
  return text.size() == path.size() || IsBlank(text[path.size()]);
}

std::size_t EndOfProgramName(const std::string& line, const std::string& programPath) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t quote = line.find('"', 1);
    return quote == std::string::npos ? line.size() : quote + 1;
  }
  // Tried before the search for a blank, which would end "C:\My Tools\p.exe /x" after "C:\My".
  if (StartsWithPath(line, programPath)) return programPath.size();
  std::size_t at = 0;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  return at;
}

}  // namespace

std::string ArgumentsText(const std::string& commandLine, const std::string& programPath) {
  std::size_t at = EndOfProgramName(commandLine, programPath);
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  return commandLine.substr(at);
}

#ifdef _WIN32
namespace {
// UTF-8, so that a file name holds any letter Windows allows, not only those
// of the ANSI code page.
std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  // A negative length makes the system count the terminating zero in size as well.
  if (length < 0) out.pop_back();  // the terminating zero
  return out;
}
}  // namespace
#endif

std::string ProgramCommandLine(int argc, const char* const* argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut short; an empty path is passed instead, and an
  // unquoted name then ends at the first blank.
  return ArgumentsText(Utf8(GetCommandLineW(), -1),
                       n > 0 && n < MAX_PATH ? Utf8(path, static_cast<int>(n)) : std::string());
#else
  return JoinArguments(argc, argv);
#endif
}

}  // namespace programmer
