#pragma once
// Building the device list: every device the driver counts is asked for its
// version; those that answer are listed, with their unique ids. The window
// that shows the list adds only the mouse pointer and its loading flag.
#include <cstdint>
#include <string>
#include <vector>

#include "meter/link_library.h"
#include "meter/multiusb.h"
#include "meter/session_state.h"

namespace meter {

struct DeviceLine {
  std::string text;          // "Dorvane (13) 1.61"
  std::int32_t uniqueId = 0; // the line's item data
  int productType = 0;       // the code the line names, 13 for a Dorvane
  std::string firmware;      // the version part of the line: "1.61"
};

struct DeviceList {
  std::vector<DeviceLine> lines;
  int selected = -1;  // the line of the meter selected before the scan, or -1
};

// Probes each device in the driver's order, clearing TimeOut before each
// probe. Afterwards UsbId is the previous id when there was one (not 0),
// otherwise the id of the last device probed.
DeviceList ScanDevices(SessionState& session, Multiusb& usb, LinkLibrary& link);

}  // namespace meter
