#pragma once
// The programmer's part in "one owner per meter" (platform/meter_lock.h):
// started by hand it takes the meter's lock itself for the whole run; started
// by dorvane or dorvane-cli, which hold the meter's lock and name it in
// DORVANE_METER_OWNER, it runs under their ownership. A meter that another
// program holds is not touched: the run ends before the first request.
#include <optional>
#include <string>

#include "platform/meter_lock.h"
#include "programmer/core/settings.h"

namespace programmer {

// Takes (into `lock`) or inherits the ownership of the run's meter. Nothing
// when the run may go on; otherwise the message that names the holder.
std::optional<std::string> OwnMeter(const Settings& settings, platform::MeterLock& lock);

}  // namespace programmer
