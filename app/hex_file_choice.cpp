/*
 * Runs the open dialog and vets the picked path, so the caller gets either a path that passed or
 * nothing.
 */
#include "app/hex_file_choice.h"

#include "app/session.h"
#include "config/message_keys.h"
#include "meter/programmer_command.h"

namespace app {

std::optional<std::string> ChooseHexFile(Session& session) {
  platform::FileDialog dialog;
  dialog.caption = session.LookupMessage(config::keys::kOpenHexFile);
  dialog.filter = "INHEX32 Files (*.HEX)|*.HEX";
  const auto chosen = session.prompter().openFile(dialog);
  if (!chosen || chosen->empty()) return std::nullopt;
  // A value here is the message key of the refusal; an empty result lets the path through.
  if (const auto refusal = meter::RefusedHexPath(*chosen)) {
    session.Say(session.LookupMessage(*refusal), kAppTitle, platform::Icon::Critical);
    return std::nullopt;
  }
  return chosen;
}

}  // namespace app
