/*
 * Finds the meter a command will work on, locks it against other programs and fills in the session
 * that later exchanges use. Select goes through lock, scan and checks, and stores its choice only
 * at the end; ChooseInBootloader takes the lock and then a line its caller already has. ReadBlock
 * relies on that choice for the id in its messages.
 */
#include "cli/meter_link.h"

#include "cli/operation_outcome.h"
#include "cli/progress.h"
#include "cli/unique_id.h"

namespace cli {

namespace {

// Builds the list for the "several meters" error, separated by commas, with the holder named after
// each meter that another program has.
std::string Listed(const std::vector<meter::DeviceLine>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += (text.empty() ? "" : ", ") + IdText(static_cast<std::uint32_t>(line.uniqueId));
    if (line.inUseBy) text += " in use by " + platform::Describe(*line.inUseBy);
  }
  return text;
}

std::string InUse(std::uint32_t id, const platform::LockHolder& holder) {
  return "the meter " + IdText(id) + " is in use by " + platform::Describe(holder) +
         "; nothing was sent to it. Let that program finish or disconnect from the meter, then try again";
}

}  // namespace

MeterLink::MeterLink(Environment& environment, meter::MessageLookup lookup)
    : environment_(environment),
      lookup_(std::move(lookup)),
      connection_(session_, messages_, lookup_, environment.link, environment.clock) {}

meter::DeviceList MeterLink::Scan() {
  return meter::ScanDevices(session_, connection_.usb(), environment_.link);
}

// The lock is taken before anything goes to the meter: another program's
// exchange could take a reply meant for this one, and this one's.
Outcome MeterLink::Own(std::uint32_t id) {
  // The right side of the assignment below runs while lock_ still holds its old lock, so asking
  // again for the same id would compete with ourselves.
  if (lock_.held() && lock_.uniqueId() == id) return Done();
  lock_ = platform::MeterLock::Take(id, kProgram);
  if (lock_.state() == platform::MeterLock::State::InUse)
    return Fail(Result::InUse, InUse(id, lock_.holder()));
  // A lock folder that cannot be used must not keep a technician from the
  // meter: said, and the command goes on unprotected.
  if (lock_.state() == platform::MeterLock::State::Failed)
    environment_.console.err << kProgram << ": warning: " << lock_.error()
                             << "; another program could talk to the meter " << IdText(id)
                             << " at the same time\n";
  return Done();
}

// With an id, the lock can come before the scan. Without one, the id is known only from the scan,
// so the lock waits until a single candidate is left.
Outcome MeterLink::Select(std::optional<std::uint32_t> id) {
  if (id) {
    if (auto outcome = Own(*id); !outcome.ok()) return outcome;
  }
  const auto list = Scan();
  std::vector<meter::DeviceLine> meters;
  for (const auto& line : list.lines) {
    // The scan line's id is narrowed to 32 bits to compare it with the id from the command line.
    const bool named = id && static_cast<std::uint32_t>(line.uniqueId) == *id;
    if (named && line.productType != meter::kDorvaneProductType)
      return Fail(Result::NoSuchMeter, "the device " + IdText(*id) + " is a \"" + line.text +
                                           "\", not a Dorvane meter; pick a Dorvane from dorvane-cli list");
    if (line.productType == meter::kDorvaneProductType && (!id || named)) meters.push_back(line);
  }
  // Only this program's own lock files exist, so a meter held elsewhere is a
  // Dorvane; it counts when no --id chooses, and cannot be the one chosen.
  if (!id) meters.insert(meters.end(), list.inUse.begin(), list.inUse.end());
  if (meters.empty()) {
    if (id)
      return Fail(
          Result::NoSuchMeter,
          "no meter " + IdText(*id) + " answers; check its cable and power, and its id in dorvane-cli list");
    return Fail(Result::NoSuchMeter,
                "no Dorvane meter answers; check the cable and the power, then try again");
  }
  // One free Dorvane and one held elsewhere count as two when no id is given, so the free one is
  // not picked silently. A held one alone passes here and ends as InUse just below.
  if (meters.size() > 1)
    return Fail(Result::SeveralMeters,
                "several Dorvane meters answer (" + Listed(meters) + "); choose one with --id");
  if (meters.front().inUseBy)
    return Fail(Result::InUse,
                InUse(static_cast<std::uint32_t>(meters.front().uniqueId), *meters.front().inUseBy));
  if (!id) {
    if (auto outcome = Own(static_cast<std::uint32_t>(meters.front().uniqueId)); !outcome.ok())
      return outcome;
  }
  // Reached only once every check has passed, so a refused choice leaves selected_ as it was.
  selected_ = meters.front();
  session_.UsbId = selected_.uniqueId;
  session_.TimeOut = false;
  session_.connected = true;
  return Done();
}

Outcome MeterLink::ChooseInBootloader(const meter::DeviceLine& line) {
  if (auto outcome = Own(static_cast<std::uint32_t>(line.uniqueId)); !outcome.ok()) return outcome;
  selected_ = line;
  // The line is recorded as a Dorvane whatever type it carried, because MakeRecordedChange takes
  // the product type for its records from selected_.
  selected_.productType = meter::kDorvaneProductType;
  session_.UsbId = line.uniqueId;
  session_.connected = false;
  return Done();
}

Outcome MeterLink::ReadBlock() {
  // Should the read throw, the destructor of progress still ends the line, as stopped.
  Progress progress(environment_.console, "Reading the meter " + IdText(selectedId()));
  const auto result = operations().ReadBlock();
  progress.Finish(result.ok());
  return FromOperation(result, lookup_, selectedId(), "reading its settings");
}

}  // namespace cli
