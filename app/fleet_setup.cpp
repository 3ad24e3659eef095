#include "app/fleet_setup.h"

#include <filesystem>

#include "app/session.h"
#include "config/config_location.h"
#include "config/localised_lookup.h"
#include "meter/backup_store.h"
#include "meter/hex_file_check.h"
#include "meter/operations_log.h"
#include "meter/programmer_command.h"
#include "meter/update_steps.h"

namespace app {

meter::FleetSetup FleetSetupFor(Session& session, const std::string& hexPath) {
  meter::FleetSetup setup{session.link(),
                          session.clock(),
                          meter::program::kDorvane,
                          std::filesystem::absolute(hexPath),
                          {},
                          {},
                          {},
                          {}};
  const auto folder = session.folder();
  setup.checkHexFile = [hexPath, folder] { return meter::HexFileRefusal(hexPath, folder); };
  // config.xml's kept document is of one thread: each worker reads its own.
  setup.lookup = [folder] { return config::LocalisedLookup(config::ConfigFor(folder)); };
  setup.records = [names = session.valueNames()](const meter::MessageLookup& lookup) {
    return meter::ChangeRecords{meter::BackupStore(), meter::OperationsLog(meter::DefaultOperationsLogPath()),
                                meter::program::kDorvane, lookup, names};
  };
  // The workers start fwloader themselves, in batch mode: a Qt process made
  // on a worker thread cannot belong to the window, and a run over several
  // meters must not stop at each meter's "Programming complete." box. Its
  // exit status says how it ended; the table shows it.
  setup.programmer = [&runner = session.runner(), folder, hexPath,
                      language = session.config().Language()](std::uint32_t id) {
    auto start = meter::ProgrammerStartFor(folder, static_cast<std::int32_t>(id), hexPath, language);
    start.arguments.back() += ";batch";
    return runner.runFromWorker(
        start.program, start.arguments,
        std::chrono::duration_cast<std::chrono::milliseconds>(meter::kProgrammerTimeLimit));
  };
  return setup;
}

}  // namespace app
