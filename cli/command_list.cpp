// list: every device that answers, as the device list shows it.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/unique_id.h"
#include "meter/version.h"

namespace cli {

namespace {

// Devices in their bootloader will come as entries of their own, with mode
// "bootloader" and null where a bootloader cannot tell (type, firmware).
nlohmann::ordered_json DeviceJson(const meter::DeviceLine& line) {
  return {
      {"id", static_cast<std::uint32_t>(line.uniqueId)},
      {"product", meter::ProductTypeName(line.productType)},
      {"type", line.productType},
      {"firmware", line.firmware},
      {"mode", "firmware"},
      {"line", line.text},
  };
}

}  // namespace

Outcome RunList(const Request& request, Context& context) {
  const auto list = context.meter.Scan();
  auto& out = context.console().out;
  if (request.json) {
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const auto& line : list.lines) devices.push_back(DeviceJson(line));
    out << devices.dump(2) << '\n';
  } else {
    for (const auto& line : list.lines)
      out << IdText(static_cast<std::uint32_t>(line.uniqueId)) << "  " << line.text << '\n';
    if (list.lines.empty()) context.console().err << kProgram << ": no device answers\n";
  }
  return Done();
}

}  // namespace cli
