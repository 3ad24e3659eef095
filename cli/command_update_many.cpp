// update of many meters (--id more than once, or --all, or --json): one HEX
// file, checked once before any meter is touched, then the update flow of
// meter/fleet_update.h on every meter named, --jobs at once. This file holds
// the command's part: which meters, the question, and what is printed.
#include <ostream>

#include "cli/change_question.h"
#include "cli/commands.h"
#include "cli/fleet_output.h"
#include "cli/meter_change.h"
#include "cli/unfinished_update.h"
#include "cli/unique_id.h"
#include "cli/update_front.h"
#include "config/message_lookup.h"
#include "meter/hex_file_check.h"
#include "meter/programmer_command.h"
#include "meter/version.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

const meter::DeviceLine* Find(const std::vector<meter::DeviceLine>& lines, std::uint32_t id) {
  for (const auto& line : lines)
    if (static_cast<std::uint32_t>(line.uniqueId) == id) return &line;
  return nullptr;
}

// Every Dorvane that answers or that another program holds (its row will
// name the holder), and those in their boot loader that an unfinished update
// left there.
std::vector<meter::FleetMeter> AllMeters(Context& context, const meter::DeviceList& list) {
  std::vector<meter::FleetMeter> meters;
  for (const auto& line : list.lines)
    if (line.productType == meter::kDorvaneProductType)
      meters.push_back({static_cast<std::uint32_t>(line.uniqueId), false});
  for (const auto& line : list.inUse) meters.push_back({static_cast<std::uint32_t>(line.uniqueId), false});
  for (const auto& line : list.bootloaders) {
    const auto id = static_cast<std::uint32_t>(line.uniqueId);
    if (UnfinishedUpdate(context, id)) meters.push_back({id, true});
  }
  return meters;
}

// The meter `id` names, or why it cannot be updated (nothing is sent then to
// any meter: a wrong id is a typing error, and the run would not be the one asked for).
std::optional<Outcome> Named(Context& context, const meter::DeviceList& list, std::uint32_t id,
                             std::vector<meter::FleetMeter>& meters) {
  if (const auto* line = Find(list.lines, id)) {
    if (line->productType != meter::kDorvaneProductType)
      return Fail(Result::NoSuchMeter, "the device " + IdText(id) + " is a \"" + line->text +
                                           "\", not a Dorvane meter; nothing was sent to any meter");
    meters.push_back({id, false});
  } else if (Find(list.inUse, id)) {
    meters.push_back({id, false});
  } else if (Find(list.bootloaders, id)) {
    if (!UnfinishedUpdate(context, id))
      return Fail(Result::NoSuchMeter, "the meter " + IdText(id) +
                                           " waits in its boot loader with no unfinished update; program it "
                                           "with dorvane-cli recover --id " +
                                           IdText(id) + ". Nothing was sent to any meter");
    meters.push_back({id, true});
  } else {
    return Fail(Result::NoSuchMeter, "no meter " + IdText(id) +
                                         " answers; check its cable and power, and its id in dorvane-cli "
                                         "list. Nothing was sent to any meter");
  }
  return std::nullopt;
}

std::optional<Outcome> Choose(Context& context, const Request& request,
                              std::vector<meter::FleetMeter>& meters) {
  const auto list = context.meter.Scan();
  if (request.all) {
    meters = AllMeters(context, list);
  } else if (request.ids.empty()) {
    // --json without --id: the one Dorvane there is, as for one meter.
    meters = AllMeters(context, list);
    if (meters.size() > 1)
      return Fail(Result::SeveralMeters, "several Dorvane meters answer; choose them with --id, or --all");
  } else {
    for (const auto id : request.ids)
      if (auto refused = Named(context, list, id, meters)) return refused;
  }
  if (meters.empty())
    return Fail(Result::NoSuchMeter,
                "no Dorvane meter answers; check the cables and the power, then try again");
  return std::nullopt;
}

meter::FleetSetup SetupFor(Context& context, const std::filesystem::path& hexFile) {
  auto& environment = context.environment;
  meter::FleetSetup setup{
      environment.link, environment.clock, meter::program::kDorvaneCli, hexFile, {}, {}, {}, {}};
  setup.checkHexFile = [hexFile, folder = environment.programFolder] {
    return meter::HexFileRefusal(hexFile, folder);
  };
  // config.xml's kept document is of one thread: each worker reads its own.
  setup.lookup = [file = environment.configFile] { return config::MessageLookupFor(file); };
  setup.records = [&environment, names = context.names](const meter::MessageLookup& lookup) {
    return meter::ChangeRecords{meter::BackupStore(environment.backups),
                                meter::OperationsLog(environment.operationsLog), meter::program::kDorvaneCli,
                                lookup, names};
  };
  setup.programmer = [&environment, hexFile, language = context.config.Language()](std::uint32_t id) {
    auto start = meter::ProgrammerStartFor(environment.programFolder, static_cast<std::int32_t>(id),
                                           platform::Utf8FromPath(hexFile), language);
    start.arguments.back() += ";batch";
    return environment.runProgram(start.program, start.arguments);
  };
  return setup;
}

// What the table cannot hold: warnings, and the way to finish each update
// left unfinished.
void PrintNotes(Context& context, const std::vector<meter::FleetRow>& rows,
                const std::filesystem::path& hexFile) {
  auto& err = context.console().err;
  for (const auto& row : rows) {
    const auto id = IdText(row.uniqueId);
    if (!row.lockWarning.empty())
      err << kProgram << ": warning: " << row.lockWarning << "; another program could talk to the meter "
          << id << " at the same time\n";
    if (!row.journalError.empty())
      err << kProgram << ": warning: a step of the update journal of the meter " << id
          << " could not be written: " << row.journalError << '\n';
    if (!row.logError.empty())
      err << kProgram << ": warning: the update of the meter " << id
          << " was made but not logged: " << row.logError << '\n';
    if (row.unfinished && row.result != meter::FleetResult::Done)
      err << kProgram << ": the update of the meter " << id << " did not finish; finish it with "
          << FinishCommand(row.uniqueId) << " '" << platform::Utf8FromPath(hexFile) << "'\n";
  }
}

}  // namespace

Outcome RunUpdateMany(const Request& request, Context& context) {
  if (auto refused = RefusedHexFile(context, request.file)) return *refused;
  const auto hexFile = std::filesystem::absolute(platform::PathFromUtf8(request.file));
  // Refused once, before any meter is sent into its boot loader.
  if (const auto refusal = meter::HexFileRefusal(hexFile, context.environment.programFolder))
    return Fail(Result::FileUnreadable, *refusal + "; nothing was sent to any meter");
  std::vector<meter::FleetMeter> meters;
  if (auto refused = Choose(context, request, meters)) return *refused;
  if (auto outcome = ConfirmChange(context, Command::Update, request.yes); !outcome.ok()) return outcome;

  FleetProgress front(context);
  const meter::FleetPlan plan{meters, request.jobs, request.keepGoing};
  context.environment.watchInterrupts(true);
  const auto rows = meter::RunFleetUpdate(plan, SetupFor(context, hexFile), front);
  context.environment.watchInterrupts(false);

  auto& out = context.console().out;
  if (request.json)
    PrintFleetJson(rows, out);
  else
    PrintFleetTable(rows, out);
  PrintNotes(context, rows, hexFile);
  std::size_t done = 0;
  for (const auto& row : rows) done += row.result == meter::FleetResult::Done ? 1 : 0;
  if (done == rows.size()) return Done();
  return Fail(Result::MeterStopped,
              std::string(front.stopped() ? "stopped by Ctrl-C: " : "") + std::to_string(rows.size() - done) +
                  " of " + std::to_string(rows.size()) + " meters were not updated; see the table");
}

}  // namespace cli
