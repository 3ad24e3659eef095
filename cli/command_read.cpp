// read: the meter's block and its live values.
#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/live_values.h"
#include "cli/number_text.h"
#include "cli/operation_outcome.h"
#include "cli/settings_output.h"
#include "cli/unique_id.h"
#include "meter/firmware_version.h"
#include "meter/parameter_map.h"
#include "meter/read_ranges.h"
#include "meter/settings_file.h"
#include "meter/version.h"

namespace cli {

namespace {

// The device is held by reference, so the line it refers to must outlive the report. The live
// values start out empty and are filled in after the block's fields.
struct ReadReport {
  const meter::DeviceLine& device;
  std::string firmware;  // from the block, as the screens show it
  std::int32_t serial = 0;
  LiveValues live;
};

// Both ends are included, and each byte gives two digits: 10 and 255 become "0AFF". The width has
// to be set again for each byte because a stream forgets it after one output, and the cast makes
// the byte print as a number, not as a character.
std::string Hex(const meter::ParameterBlock& block, int first, int last) {
  std::ostringstream text;
  text << std::hex << std::uppercase << std::setfill('0');
  for (int i = first; i <= last; ++i) text << std::setw(2) << static_cast<int>(block.ParamsLus[i]);
  return text.str();
}

// The bytes the block read covers, by range, as hexadecimal text.
nlohmann::ordered_json BlockJson(const meter::ParameterBlock& block) {
  // Each range carries the index of its first byte, so a reader can place the bytes, and positions
  // outside the ranges are not shown as if they had been read.
  auto ranges = nlohmann::ordered_json::array();
  for (const auto range : meter::kReadRanges)
    ranges.push_back({{"first", range.first}, {"bytes", Hex(block, range.first, range.last)}});
  return ranges;
}

void PrintJson(const ReadReport& report, const meter::ParameterBlock& block, const meter::ValueNames& names,
               std::ostream& out) {
  // An ordered_json keeps the keys in the order written here, where a plain json would sort them
  // by name.
  const nlohmann::ordered_json json = {
      {"id", static_cast<std::uint32_t>(report.device.uniqueId)},
      {"product", meter::ProductTypeName(report.device.productType)},
      {"type", report.device.productType},
      {"firmware", report.firmware},
      {"serial", report.serial},
      {"settings", ReadableSettingsJson(block.ParamsLus, names)},
      {"block", BlockJson(block)},
      {"live", ToJson(report.live)},
  };
  out << json.dump(2) << '\n';
}

// Labels are padded to 20 characters so that the values line up; a new label needs the same width.
void PrintText(const ReadReport& report, const meter::ParameterBlock& block, const meter::ValueNames& names,
               std::ostream& out) {
  const auto& live = report.live;
  out << "Meter               " << IdText(static_cast<std::uint32_t>(report.device.uniqueId)) << '\n'
      << "Product             " << report.device.text << '\n'
      << "Firmware            " << report.firmware << '\n'
      << "Serial number       " << report.serial << '\n';
  out << '\n';
  PrintSettings(block.ParamsLus, names, out);
  out << '\n';
  out << "Frequency average   " << Fixed(live.frequencyHz, 2) << " Hz\n"
      << "Standard deviation  " << Fixed(live.standardDeviation, 2) << '\n'
      << "Output current      " << Fixed(live.outputMa, 2) << " mA\n"
      << "Flow                " << Fixed(live.flow, 2) << ' ' << live.flowUnit << '\n'
      << "Volume              " << (live.volume ? Fixed(*live.volume, 2) + ' ' + live.volumeUnit : "-")
      << '\n';
}

}  // namespace

// Nothing is printed until the block and the live values have both been read, so a failure leaves
// no partial result on standard output.
Outcome RunRead(const Request& request, Context& context) {
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = link.ReadBlock(); !outcome.ok()) return outcome;
  auto& block = link.block();
  // The firmware text and the serial number are taken from the block, so this must come after
  // ReadBlock has succeeded.
  ReadReport report{
      link.selected(), meter::VersionText(block), block.ReadLongParams(meter::pm::kSerialNumber), {}};
  // The live values are worked out with the block just read and the configuration, and written
  // straight into the report.
  const auto live = ReadLiveValues(link.operations(), block, context.config, report.live);
  if (auto outcome = FromOperation(live, link.lookup(), link.selectedId(), "reading its live values");
      !outcome.ok())
    return outcome;
  if (request.json)
    PrintJson(report, block, context.names, context.console().out);
  else
    PrintText(report, block, context.names, context.console().out);
  return Done();
}

}  // namespace cli
