/*
 * Chooses the question for a change by its command, gets its text from the meter's message lookup
 * and returns what Confirm makes of the answer.
 */
#include "cli/change_question.h"

#include "cli/confirmation.h"
#include "config/message_keys.h"

namespace cli {

namespace {

const char* QuestionKey(Command command) {
  switch (command) {
    case Command::ResetVolume:
      return config::keys::kResetVolume;
    case Command::Update:
    case Command::Recover:
      return config::keys::kChangeVersion;
    default:
      return config::keys::kOldParametersOverwritten;
  }
}

}  // namespace

Outcome ConfirmChange(Context& context, Command command, bool yes) {
  const auto& lookup = context.meter.lookup();
  const char* key = QuestionKey(command);
  // With no lookup set, the key itself is asked, so there is still a text to confirm.
  const std::string question = lookup ? lookup(meter::kLanguage, key, "") : key;
  return Confirm(context.console(), question, yes);
}

}  // namespace cli
