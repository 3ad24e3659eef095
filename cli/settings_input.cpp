/*
 * Reads the file at a UTF-8 path and returns either its snapshot or an outcome that passes on the
 * reader's reason.
 */
#include "cli/settings_input.h"
#include "platform/utf8_path.h"

namespace cli {

LoadedSettings LoadSettings(const std::string& file) {
  auto load = meter::ReadSettingsFile(platform::PathFromUtf8(file));
  if (!load.snapshot)
    return {std::nullopt,
            Fail(Result::FileUnreadable, "cannot use " + file + ": " + load.error +
                                             " Give a file that dorvane-cli save or dorvane wrote")};
  return {std::move(load.snapshot), Done()};
}

}  // namespace cli
