/*
 * Turns the arguments into a Request, a help text or a BadUsage outcome, with CLI11 doing the
 * parsing. The table kCommands drives the subcommands, the check of the first word and the lookup
 * of a command's name. The subcommands all bind their options to one shared Request and to shared
 * id texts, which the parse fills. Only after the parse are the command and the converted ids put
 * into that Request, and it is handed out once nothing can fail any more.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "cli/unique_id.h"

namespace cli {

namespace {

constexpr const char* kFooter = R"(
--id takes the meter's unique id in decimal or as 0x hexadecimal; it may be
left out when exactly one Dorvane meter answers.

Exit status: 0 done (diff: no difference); 1 the operation failed; 2 bad usage,
a file that cannot be read, or a change not confirmed; 3 no such meter, or
several and no --id; 4 diff found differences, or restore --dry-run would
change something; 5 the meter is in use by another program (dorvane connected
to it, another dorvane-cli, fwloader): the error names it, and nothing was sent.

Commands that change a meter ask for confirmation on a terminal; without a
terminal they need --yes. Results go to standard output, errors to standard
error; progress shows only on a terminal. The keys of the --json documents are
listed in the README's dorvane-cli section. dorvane-cli --version gives the
program's version.)";

struct Names {
  Command command;
  const char* name;
  const char* description;
};

// Subcommands are added in this order, and CommandNames lists them in it. A command without a row
// here cannot be typed, and CommandName gives "?" for it.
constexpr Names kCommands[] = {
    {Command::List, "list", "every device that answers, as the device list shows it"},
    {Command::Read, "read", "the meter's settings and its live values"},
    {Command::Save, "save", "saves the settings file of the meter"},
    {Command::Diff, "diff", "the differences between the meter and a settings file"},
    {Command::Restore, "restore", "writes a settings file's settings to the meter (verified)"},
    {Command::Monitor, "monitor", "live values every interval, as text or CSV"},
    {Command::ResetVolume, "reset-volume", "resets the meter's volume totaliser (\"Reset Volume\")"},
    {Command::FactoryValues, "factory-values",
     "puts the meter back to its factory values (\"Factory Values\")"},
    {Command::Update, "update", "updates the main program's firmware, keeping the settings"},
    {Command::Recover, "recover", "programs a meter left in its bootloader, then restores its newest backup"},
    {Command::Log, "log", "the log of operations made to meters"},
};

// update's options for many meters.
void AddFleetOptions(CLI::App& sub, Request& request) {
  auto* all =
      sub.add_flag("--all", request.all,
                   "every Dorvane that answers, and those in their bootloader with an unfinished update");
  // Naming meters and taking every meter contradict each other, so CLI11 refuses a line that has
  // both.
  all->excludes("--id");
  sub.add_option("--jobs", request.jobs, "meters updated at once (default 1)")
      ->type_name("N")
      ->check(CLI::Range(1, 64));
  sub.add_flag("--keep-going", request.keepGoing, "go on with the other meters after a failure");
}

// The options a command takes, bound to `request` and the --id texts:
// update takes --id once for each meter, every other command one meter.
void AddOptions(CLI::App& sub, Command command, Request& request, std::string& idText,
                std::vector<std::string>& idTexts) {
  auto* id =
      command == Command::Update
          ? sub.add_option("--id", idTexts, "the meter's unique id (decimal or 0x hex); once for each meter")
          : sub.add_option("--id", idText, "the meter's unique id (decimal or 0x hex)");
  // One value per --id, so that the HEX file after it stays the HEX file.
  id->type_name("ID")->allow_extra_args(false);
  // For recover a missing --id is already a parse error; for the other commands it leaves
  // request.id empty.
  if (command == Command::Recover) id->required();
  if (command == Command::Update) AddFleetOptions(sub, request);
  // Each of the three switches hands out one option, so a command may stand in several: diff takes
  // --json here and FILE in the next one.
  switch (command) {
    case Command::List:
    case Command::Read:
    case Command::Diff:
    case Command::Log:
    case Command::Update:
      sub.add_flag("--json", request.json, "one JSON document on standard output");
      break;
    default:
      break;
  }
  switch (command) {
    case Command::Save:
    case Command::Diff:
    case Command::Restore:
      sub.add_option("FILE", request.file, "the settings file")->required();
      break;
    case Command::Update:
    case Command::Recover:
      sub.add_option("HEXFILE", request.file, "the firmware, an Intel HEX file")->required();
      break;
    default:
      break;
  }
  switch (command) {
    case Command::Restore:
    case Command::ResetVolume:
    case Command::FactoryValues:
    case Command::Update:
    case Command::Recover:
      sub.add_flag("--yes", request.yes, "change the meter without asking");
      break;
    default:
      break;
  }
  if (command == Command::Restore) {
    sub.add_flag("--dry-run", request.dryRun, "show what would change and write nothing");
    sub.add_flag("--with-serial", request.withSerial, "write the file's serial number too");
  }
  if (command == Command::Recover)
    sub.add_flag("--restore", request.restoreBackup, "restore the meter's newest backup afterwards");
  if (command == Command::Monitor) {
    // The range is checked while parsing, so the monitor gets at least 0.1 s, which it turns into
    // 100 ms, and never an interval of zero.
    sub.add_option("--interval", request.intervalSeconds, "seconds between samples (default 1)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.1, 86400.0));
    // Without this option request.count stays empty, which the monitor takes as no limit; 0 is
    // refused, not read as "no limit".
    sub.add_option("--count", request.count, "samples to take (default: until Ctrl-C)")
        ->type_name("N")
        ->check(CLI::Range(1L, 1000000000L));
    sub.add_option("--csv", request.csv, "also write the samples to this CSV file (- for standard output)")
        ->type_name("FILE");
  }
}

// Keeps an error to the single line an outcome holds: "a\nb\n" becomes "a b ", then "a b" once the
// spaces at the end are cut.
std::string OneLine(std::string text) {
  for (auto& c : text)
    if (c == '\n') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The comparison is exact, so "Read" or "rea" is not a command.
bool IsCommand(const std::string& word) {
  for (const auto& names : kCommands)
    if (word == names.name) return true;
  return false;
}

std::string CommandNames() {
  std::string text;
  for (const auto& names : kCommands) text += (text.empty() ? "" : ", ") + std::string(names.name);
  return text;
}

}  // namespace

const char* CommandName(Command command) {
  for (const auto& names : kCommands)
    if (names.command == command) return names.name;
  return "?";
}

// The request is set only at the very end; the returns for help, a parse error or a wrong id all
// leave it empty, so a caller can test it first.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CLI::App app{"dorvane-cli: every Dorvane meter operation from a shell", "dorvane-cli"};
  // Exactly one subcommand has to be given; an empty command line therefore ends in the ParseError
  // handler below.
  app.require_subcommand(1);
  app.footer(kFooter);
  Request request;
  std::string idText;
  std::vector<std::string> idTexts;
  std::vector<std::pair<CLI::App*, Command>> subs;
  for (const auto& names : kCommands) {
    auto* sub = app.add_subcommand(names.name, names.description);
    // CLI11 keeps references to request, idText and idTexts and writes to them during app.parse,
    // so all three must live until the parse is over.
    AddOptions(*sub, names.command, request, idText, idTexts);
    subs.emplace_back(sub, names.command);
  }

  // CLI11 expects the program's name as argv[0], as main would get it. The argv pointers lead into
  // the strings of this vector, so it must not change once they are taken.
  std::vector<std::string> line{"dorvane-cli"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : line) argv.push_back(word.data());

  ParsedCommandLine parsed;
  // An unknown first word is caught before CLI11 sees it, so that the message can list the
  // commands. Words starting with '-' pass, which lets --help reach the parser.
  if (!arguments.empty() && !arguments[0].starts_with('-') && !IsCommand(arguments[0])) {
    parsed.outcome = Fail(Result::BadUsage, "\"" + arguments[0] + "\" is not a command; the commands are " +
                                                CommandNames() + " (see dorvane-cli --help)");
    return parsed;
  }
  // CallForHelp derives from ParseError, so its handler has to stand first; the other way round,
  // asking for help would be reported as bad usage.
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // The help of the command named, or of the whole program.
    const CLI::App* shown = &app;
    for (const auto& [sub, command] : subs)
      if (sub->parsed()) shown = sub;
    parsed.help = shown->help();
    return parsed;
  } catch (const CLI::ParseError& error) {
    parsed.outcome = Fail(Result::BadUsage, OneLine(error.what()) + "; see dorvane-cli --help");
    return parsed;
  }
  for (const auto& [sub, command] : subs) {
    if (!sub->parsed()) continue;
    request.command = command;
    // Update fills idTexts directly, while the other commands leave their one value in idText. The
    // count tells a given --id from an absent one, and after this both kinds go through the same
    // loop below.
    if (command != Command::Update && sub->get_option("--id")->count() > 0) idTexts.push_back(idText);
  }
  for (const auto& text : idTexts) {
    const auto id = ParseUniqueId(text);
    if (!id) {
      parsed.outcome = Fail(Result::BadUsage, "--id \"" + text +
                                                  "\" is not a unique id: give it in decimal or as 0x "
                                                  "hexadecimal, as dorvane-cli list shows it");
      return parsed;
    }
    // A meter named twice is updated once.
    if (std::find(request.ids.begin(), request.ids.end(), *id) == request.ids.end())
      request.ids.push_back(*id);
  }
  // Counted after duplicates are dropped: --id 5 --id 5 sets id to 5, while --id 5 --id 7 leaves
  // id empty and only ids holds the two.
  if (request.ids.size() == 1) request.id = request.ids.front();
  parsed.request = request;
  return parsed;
}

}  // namespace cli
