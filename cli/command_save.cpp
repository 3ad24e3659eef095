// save: the meter's settings file.
#include <ostream>

#include "cli/commands.h"
#include "cli/unique_id.h"
#include "meter/settings_file.h"
#include "platform/utf8_path.h"

namespace cli {

// Select must come before ReadBlock, and both before the snapshot, which is built from the block
// and identity the link holds. Each failure returns at once, so no file is written from a meter
// that was not read.
Outcome RunSave(const Request& request, Context& context) {
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = link.ReadBlock(); !outcome.ok()) return outcome;
  const auto snapshot =
      meter::MakeSnapshot(link.block().ParamsLus, link.selectedId(), link.selected().productType,
                          context.environment.clock.wallTime());
  // The writer reports by text: an empty string means the file was written.
  if (const auto error = meter::WriteSettingsFile(platform::PathFromUtf8(request.file), snapshot);
      !error.empty())
    return Fail(Result::OutputFailed,
                error + "; choose another file or folder. Nothing was changed on the meter");
  context.console().out << "Saved the settings of the meter " << IdText(link.selectedId()) << " to "
                        << request.file << '\n';
  return Done();
}

}  // namespace cli
