#pragma once
// The command line of dorvane-cli: its eleven commands and their options.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/outcome.h"

namespace cli {

enum class Command {
  List,
  Read,
  Save,
  Diff,
  Restore,
  Monitor,
  ResetVolume,
  FactoryValues,
  Update,
  Recover,
  Log
};

struct Request {
  Command command = Command::List;
  std::optional<std::uint32_t> id;
  bool json = false;
  bool yes = false;
  bool dryRun = false;         // restore
  bool withSerial = false;     // restore
  bool restoreBackup = false;  // recover --restore
  std::string file;            // FILE or HEXFILE
  double intervalSeconds = 1;  // monitor
  std::optional<long> count;   // monitor: samples; nothing runs until Ctrl-C
  std::string csv;             // monitor: CSV file, "-" for standard output
  // update: every meter --id names (then `id` is set only when it names one),
  // or --all; how many at once, and whether a failure stops the rest.
  std::vector<std::uint32_t> ids;
  bool all = false;
  int jobs = 1;
  bool keepGoing = false;
};

struct ParsedCommandLine {
  std::optional<Request> request;  // nothing when help was asked for or the line is wrong
  std::string help;                // the help text asked for, for standard output
  Outcome outcome;                 // BadUsage with its one line, when the line is wrong
};

// `arguments` without the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The command's name as typed.
const char* CommandName(Command command);

}  // namespace cli
