#pragma once
// What dorvane-cli is handed: its standard streams and whether they are a
// terminal, the link library, the clock, its files, and Ctrl-C. The program
// hands the real ones; tests hand string streams, the in-process simulator and
// a test clock, and run the whole command line in their own process.
#include <filesystem>
#include <functional>
#include <iosfwd>

#include "cli/program_run.h"
#include "meter/link_library.h"
#include "platform/clock.h"

namespace cli {

struct Console {
  std::istream& in;
  std::ostream& out;             // results
  std::ostream& err;             // errors, warnings, questions and progress
  bool inputIsTerminal = false;  // a question can be answered
  bool errorIsTerminal = false;  // progress is shown
};

struct Environment {
  Console console;
  meter::LinkLibrary& link;
  platform::Clock& clock;
  std::filesystem::path configFile;     // config.xml: messages and unit lists
  std::filesystem::path operationsLog;  // operations.jsonl
  std::filesystem::path backups;        // the backup store's root: <data home>/dorvane/backups
  std::filesystem::path programFolder;  // where fwloader is, beside dorvane-cli
  // Ctrl-C: while watched, it only sets the flag that `interrupted` reads,
  // so that a command can end cleanly; otherwise it ends the program.
  std::function<void(bool on)> watchInterrupts = [](bool) {};
  std::function<bool()> interrupted = [] { return false; };
  // Runs the firmware programmer and says how it ended.
  std::function<platform::ProcessExit(const std::string&, const std::vector<std::string>&)> runProgram =
      RunProgram;
};

// The program name in messages.
inline constexpr const char* kProgram = "dorvane-cli";

}  // namespace cli
