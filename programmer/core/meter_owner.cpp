#include "programmer/core/meter_owner.h"

#include <cstdio>
#include <iostream>

#include "programmer/core/startup.h"

namespace programmer {

std::optional<std::string> OwnMeter(const Settings& settings, platform::MeterLock& lock) {
  const auto id = static_cast<std::uint32_t>(settings.UsbID);
  if (platform::OwnedByCaller(id)) return std::nullopt;
  lock = platform::MeterLock::Take(id, kProgrammerTitle);
  char idText[16];
  std::snprintf(idText, sizeof idText, "%08X", static_cast<unsigned>(id));
  if (lock.state() == platform::MeterLock::State::InUse)
    return std::string("Device ") + idText + " is in use by " + platform::Describe(lock.holder()) +
           ": nothing was sent to it. Let that program finish or disconnect from the device, then try again.";
  // A lock folder that cannot be used must not keep a device from being
  // programmed: said on the error stream, and the run goes on.
  if (lock.state() == platform::MeterLock::State::Failed)
    std::cerr << kProgrammerTitle << ": warning: " << lock.error()
              << "; another program could talk to device " << idText << " at the same time\n";
  return std::nullopt;
}

}  // namespace programmer
