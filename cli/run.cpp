/*
 * Carries one command from its arguments to the exit status. The command line is parsed first, and
 * the configuration, the meter link and the value names are built only when that yields a request.
 * Dispatch then hands over to the command, and whatever happens, an exception included, becomes a
 * single Outcome. Output is flushed before the error line and the status are settled.
 */
#include "cli/run.h"

#include <exception>
#include <ostream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/unfinished_update.h"
#include "config/message_lookup.h"

namespace cli {

namespace {

Outcome Dispatch(const Request& request, Context& context) {
  // update and recover finish an unfinished update themselves; list marks it.
  const bool own = request.command == Command::List || request.command == Command::Update ||
                   request.command == Command::Recover;
  // Comes before the command itself, and only when an id was given, since without one the meter is
  // not known yet.
  if (request.id && !own) NoticeUnfinished(context, *request.id);
  switch (request.command) {
    case Command::List:
      return RunList(request, context);
    case Command::Read:
      return RunRead(request, context);
    case Command::Monitor:
      return RunMonitor(request, context);
    case Command::Log:
      return RunLog(request, context);
    case Command::Save:
      return RunSave(request, context);
    case Command::Diff:
      return RunDiff(request, context);
    case Command::Restore:
      return RunRestore(request, context);
    case Command::ResetVolume:
      return RunResetVolume(request, context);
    case Command::FactoryValues:
      return RunFactoryValues(request, context);
    case Command::Update:
      return RunUpdate(request, context);
    case Command::Recover:
      return RunRecover(request, context);
  }
  return Fail(Result::BadUsage, "no such command");
}

}  // namespace

int Run(const std::vector<std::string>& arguments, Environment& environment) {
  auto& console = environment.console;
  const auto parsed = ParseCommandLine(arguments);
  Outcome outcome = parsed.outcome;
  // Without a request, the parser has left either help to print or an outcome that explains the
  // refusal, so neither the configuration nor the link is touched.
  if (parsed.request) {
    try {
      const config::ConfigFile config(environment.configFile);
      MeterLink link(environment, config::MessageLookupFor(config));
      // The valve tables ship beside the program, as dorvane's do.
      const config::XMLCoefAccess tables(environment.programFolder);
      // Declared after config, link and tables, so that it is destroyed before the objects it was
      // built from. The link goes at the end of this block too, and the meter's lock with it.
      Context context{environment, config, link, meter::ValueNamesFrom(config, &tables)};
      outcome = Dispatch(*parsed.request, context);
    } catch (const std::exception& error) {
      outcome = Fail(Result::MeterStopped, std::string("stopped by an error: ") + error.what() +
                                               "; nothing more was sent to the meter");
    }
  } else if (!parsed.help.empty()) {
    console.out << parsed.help;
  }
  // Buffered text can fail as late as the flush, so the state of the stream means something only
  // after it. A command that already failed keeps its own message.
  console.out << std::flush;
  // A result that did not reach its file (a full disk, /dev/full, a closed
  // pipe) must not pass for one that did.
  if (!console.out && outcome.ok())
    outcome = Fail(Result::OutputFailed, "the results could not be written to the standard output");
  if (!outcome.message.empty()) console.err << kProgram << ": " << outcome.message << std::endl;
  return ExitStatus(outcome.result);
}

}  // namespace cli
