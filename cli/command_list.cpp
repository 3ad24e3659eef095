// list: every device that answers, as the device list shows it.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/unfinished_update.h"
#include "cli/unique_id.h"
#include "meter/version.h"

namespace cli {

namespace {

// A device in its bootloader cannot tell its type or firmware: null there.
// It is programmed as a Dorvane, the only product this program programs.
nlohmann::ordered_json DeviceJson(const meter::DeviceLine& line, const std::optional<meter::UpdateJournal>& unfinished) {
  using json = nlohmann::ordered_json;
  const bool firmware = !line.inBootloader;
  return {
      {"id", static_cast<std::uint32_t>(line.uniqueId)},
      {"product", firmware ? meter::ProductTypeName(line.productType) : "Dorvane"},
      {"type", firmware ? json(line.productType) : json()},
      {"firmware", firmware ? json(line.firmware) : json()},
      {"mode", firmware ? "firmware" : "bootloader"},
      {"line", line.text},
      {"unfinished_update", unfinished.has_value()},
  };
}

}  // namespace

Outcome RunList(const Request& request, Context& context) {
  const auto list = context.meter.Scan();
  auto& out = context.console().out;
  if (request.json) {
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const auto* lines : {&list.lines, &list.bootloaders})
      for (const auto& line : *lines) {
        const auto unfinished = UnfinishedUpdate(context, static_cast<std::uint32_t>(line.uniqueId));
        devices.push_back(DeviceJson(line, unfinished));
        if (unfinished) devices.back()["backup"] = unfinished->backup.string();
      }
    out << devices.dump(2) << '\n';
  } else {
    for (const auto* lines : {&list.lines, &list.bootloaders})
      for (const auto& line : *lines) {
        const auto id = static_cast<std::uint32_t>(line.uniqueId);
        out << IdText(id) << "  " << line.text;
        if (UnfinishedUpdate(context, id)) out << "  (last update did not finish: " << FinishCommand(id) << ")";
        out << '\n';
      }
    if (list.lines.empty() && list.bootloaders.empty()) context.console().err << kProgram << ": no device answers\n";
  }
  return Done();
}

}  // namespace cli
