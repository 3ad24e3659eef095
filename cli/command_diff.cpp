// diff: the meter against a settings file, by setting.
#include <ostream>

#include "cli/commands.h"
#include "cli/settings_input.h"
#include "cli/settings_output.h"
#include "meter/readable_value.h"
#include "meter/settings_compare.h"

namespace cli {

Outcome RunDiff(const Request& request, Context& context) {
  // The file is loaded before the meter is selected, so a file that cannot be loaded ends the
  // command without a meter being asked anything.
  const auto loaded = LoadSettings(request.file);
  if (!loaded.snapshot) return loaded.outcome;
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = link.ReadBlock(); !outcome.ok()) return outcome;
  auto differences = meter::CompareBlocks(link.block().ParamsLus, loaded.snapshot->block);
  meter::DescribeValues(differences, link.block().ParamsLus, loaded.snapshot->block, context.names);
  auto& out = context.console().out;
  if (request.json)
    out << DifferencesJson(differences, "meter", "file").dump(2) << '\n';
  else
    PrintDifferences(differences, "meter", "file", out);
  // Finding differences is not an error: the result carries no message, and only its value tells a
  // script that the two sides differ.
  return differences.empty() ? Done() : Outcome{Result::Differences, {}};
}

}  // namespace cli
