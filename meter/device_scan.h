#pragma once
// Building the device list: every device the driver counts is asked for its
// version; those that answer are listed, with their unique ids. The window
// that shows the list adds only the mouse pointer and its loading flag.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meter/link_library.h"
#include "meter/multiusb.h"
#include "meter/session_state.h"
#include "platform/meter_lock.h"

namespace meter {

struct DeviceLine {
  std::string text;           // "Dorvane (13) 1.61"
  std::int32_t uniqueId = 0;  // the line's item data
  bool inBootloader = false;  // a device that can only be programmed
  int productType = 0;        // the code the line names, 13 for a Dorvane
  std::string firmware;       // the version part of the line: "1.61"
  // Another program holds the meter's lock (platform/meter_lock.h).
  std::optional<platform::LockHolder> inUseBy;
};

struct DeviceList {
  std::vector<DeviceLine> lines;
  int selected = -1;  // the line of the meter selected before the scan, or -1
  // Devices left in their bootloader, after the lines; never selected and
  // never connected to, only programmed.
  std::vector<DeviceLine> bootloaders;
  // Meters that another program talks to: not asked for their version (a
  // request would take that program's reply), never selected. Their lines
  // say who holds them.
  std::vector<DeviceLine> inUse;
};

// USB addresses at most 127 devices. A driver that counts more is wrong, and
// probing each of its positions (a silent one costs the whole time limit)
// would keep the program busy for hours: the positions past it are ignored.
inline constexpr std::int32_t kMaxDevices = 127;

// Probes each device in the driver's order, at most kMaxDevices of them,
// clearing TimeOut before each probe; a meter whose lock another program
// holds is listed in `inUse` instead, unprobed. Afterwards UsbId is the previous id when there was one (not
// 0), otherwise the id of the last device probed. The bootloader listing comes last and touches no session
// state.
DeviceList ScanDevices(SessionState& session, Multiusb& usb, LinkLibrary& link);

// The line of a device in its bootloader: "Dorvane 00001A2B — in boot loader".
// A bootloader does not say which product it belongs to; this program
// programs Dorvane meters only.
std::string BootloaderLine(std::int32_t uniqueId);
// The line of a meter another program holds:
// "Dorvane 00001A2B — in use by dorvane-cli (process 4242)".
std::string InUseLine(std::int32_t uniqueId, const platform::LockHolder& holder);
// The devices the driver lists in their bootloader, in its order, each with
// the holder of its lock when another program programs it (its line then
// ends ", in use by fwloader (process 4242)"); none when the driver cannot
// list them.
std::vector<DeviceLine> ScanBootloaders(LinkLibrary& link);

}  // namespace meter
