// save, diff, restore, reset-volume, factory-values, update, recover: parsed,
// their files checked, the meter chosen and the change confirmed as they will
// be; what they do comes with the meter's operation layer and settings files.
#include <fstream>

#include "cli/commands.h"
#include "cli/confirmation.h"
#include "config/message_keys.h"
#include "meter/message_lookup.h"

namespace cli {

namespace {

bool ReadsAFile(Command command) {
  return command == Command::Diff || command == Command::Restore || command == Command::Update ||
         command == Command::Recover;
}

bool ChangesTheMeter(const Request& request) {
  switch (request.command) {
    case Command::Restore: return !request.dryRun;
    case Command::ResetVolume:
    case Command::FactoryValues:
    case Command::Update:
    case Command::Recover: return true;
    default: return false;
  }
}

// The question the main program asks before the same change.
const char* QuestionKey(Command command) {
  switch (command) {
    case Command::ResetVolume: return config::keys::kResetVolume;
    case Command::Update:
    case Command::Recover: return config::keys::kChangeVersion;
    default: return config::keys::kOldParametersOverwritten;
  }
}

}  // namespace

Outcome RunNotYetWired(const Request& request, Context& context) {
  if (ReadsAFile(request.command) && !std::ifstream(request.file))
    return Fail(Result::FileUnreadable, "cannot read " + request.file + "; check the path and its rights");
  // A meter left in its bootloader is not in the device list of firmware devices.
  if (request.command != Command::Recover) {
    if (auto outcome = context.meter.Select(request.id); !outcome.ok()) return outcome;
  }
  if (ChangesTheMeter(request)) {
    const auto& lookup = context.meter.lookup();
    const char* key = QuestionKey(request.command);
    const std::string question = lookup ? lookup(meter::kLanguage, key, "") : key;
    if (auto outcome = Confirm(context.console(), question, request.yes); !outcome.ok()) return outcome;
  }
  return Fail(Result::NotAvailableYet, std::string(CommandName(request.command)) +
                                           " is not available yet in this version of dorvane-cli; nothing was "
                                           "done. Use dorvane for it meanwhile");
}

}  // namespace cli
