#include "cli/meter_link.h"

#include "cli/operation_outcome.h"
#include "cli/progress.h"
#include "cli/unique_id.h"
#include "config/message_keys.h"

namespace cli {

namespace {

std::string Listed(const std::vector<meter::DeviceLine>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : ", ") + IdText(static_cast<std::uint32_t>(line.uniqueId));
  return text;
}

}  // namespace

MeterLink::MeterLink(Environment& environment, meter::MessageLookup lookup)
    : environment_(environment),
      lookup_(std::move(lookup)),
      usb_(session_, messages_, lookup_, environment.link),
      dorvane_(usb_, session_, environment.clock) {}

meter::DeviceList MeterLink::Scan() { return meter::ScanDevices(session_, usb_, environment_.link); }

Outcome MeterLink::Select(std::optional<std::uint32_t> id) {
  const auto list = Scan();
  std::vector<meter::DeviceLine> meters;
  for (const auto& line : list.lines) {
    const bool named = id && static_cast<std::uint32_t>(line.uniqueId) == *id;
    if (named && line.productType != meter::kDorvaneProductType)
      return Fail(Result::NoSuchMeter, "the device " + IdText(*id) + " is a \"" + line.text +
                                           "\", not a Dorvane meter; pick a Dorvane from dorvane-cli list");
    if (line.productType == meter::kDorvaneProductType && (!id || named)) meters.push_back(line);
  }
  if (meters.empty()) {
    if (id)
      return Fail(Result::NoSuchMeter, "no meter " + IdText(*id) +
                                           " answers; check its cable and power, and its id in dorvane-cli list");
    return Fail(Result::NoSuchMeter, "no Dorvane meter answers; check the cable and the power, then try again");
  }
  if (meters.size() > 1)
    return Fail(Result::SeveralMeters,
                "several Dorvane meters answer (" + Listed(meters) + "); choose one with --id");
  selected_ = meters.front();
  session_.UsbId = selected_.uniqueId;
  session_.TimeOut = false;
  session_.connected = true;
  return Done();
}

void MeterLink::ChooseInBootloader(const meter::DeviceLine& line) {
  selected_ = line;
  selected_.productType = meter::kDorvaneProductType;
  session_.UsbId = line.uniqueId;
  session_.connected = false;
}

Outcome MeterLink::ReadBlock() {
  Progress progress(environment_.console, "Reading the meter " + IdText(selectedId()));
  const auto result = operations_.ReadBlock();
  progress.Finish(result.ok());
  return FromOperation(result, lookup_, selectedId(), "reading its settings");
}

Outcome MeterLink::CheckAnswered(const std::string& doing) {
  if (!session_.TimeOut) return Done();
  const std::string missing = lookup_ ? lookup_(meter::kLanguage, config::keys::kMissingDorvane, "") : "";
  return Fail(Result::MeterStopped, (missing.empty() ? std::string(config::keys::kMissingDorvane) : missing) +
                                        ": the meter " + IdText(selectedId()) + " stopped answering while " + doing +
                                        "; check its cable and power, then try again");
}

}  // namespace cli
