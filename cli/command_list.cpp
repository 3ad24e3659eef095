// list: every device that answers, as the device list shows it.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/unfinished_update.h"
#include "cli/unique_id.h"
#include "meter/version.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

// A device in its bootloader cannot tell its type or firmware, and a meter
// that another program holds is not asked: null there. Both are Dorvanes, the
// only product this program programs or locks.
nlohmann::ordered_json DeviceJson(const meter::DeviceLine& line,
                                  const std::optional<meter::UpdateJournal>& unfinished) {
  using json = nlohmann::ordered_json;
  const bool asked = !line.inBootloader && !line.inUseBy;
  json holder;
  if (line.inUseBy) holder = {{"program", line.inUseBy->program}, {"process_id", line.inUseBy->processId}};
  return {
      {"id", static_cast<std::uint32_t>(line.uniqueId)},
      {"product", asked ? meter::ProductTypeName(line.productType) : "Dorvane"},
      {"type", asked ? json(line.productType) : json()},
      {"firmware", asked ? json(line.firmware) : json()},
      {"mode", line.inBootloader ? "bootloader" : "firmware"},
      {"line", line.text},
      {"in_use_by", holder},
      {"unfinished_update", unfinished.has_value()},
  };
}

}  // namespace

Outcome RunList(const Request& request, Context& context) {
  const auto list = context.meter.Scan();
  auto& out = context.console().out;
  if (request.json) {
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const auto* lines : {&list.lines, &list.inUse, &list.bootloaders})
      for (const auto& line : *lines) {
        const auto unfinished = UnfinishedUpdate(context, static_cast<std::uint32_t>(line.uniqueId));
        devices.push_back(DeviceJson(line, unfinished));
        if (unfinished) devices.back()["backup"] = platform::Utf8FromPath(unfinished->backup);
      }
    out << devices.dump(2) << '\n';
  } else {
    for (const auto* lines : {&list.lines, &list.inUse, &list.bootloaders})
      for (const auto& line : *lines) {
        const auto id = static_cast<std::uint32_t>(line.uniqueId);
        out << IdText(id) << "  " << line.text;
        if (UnfinishedUpdate(context, id))
          out << "  (last update did not finish: " << FinishCommand(id) << ")";
        out << '\n';
      }
    if (list.lines.empty() && list.inUse.empty() && list.bootloaders.empty())
      context.console().err << kProgram << ": no device answers\n";
  }
  return Done();
}

}  // namespace cli
