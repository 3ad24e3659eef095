#include "meter/device_scan.h"

#include <algorithm>

#include "meter/version.h"

namespace meter {

DeviceList ScanDevices(SessionState& session, Multiusb& usb, LinkLibrary& link) {
  DeviceList list;
  const std::int32_t previous = session.UsbId;
  const std::int32_t count = std::min(link.USB_GetDeviceCount(), kMaxDevices);
  for (std::int32_t position = 0; position < count; ++position) {
    session.UsbId = link.USB_GetDeviceUniqueID(position);
    session.TimeOut = false;
    std::string text = LitVersion(usb, session.UsbId);
    if (session.TimeOut) continue;  // silent: left out, without a message
    // The line's id is asked of the driver again, as the list always did.
    const std::int32_t id = link.USB_GetDeviceUniqueID(position);
    list.lines.push_back({std::move(text), id});
    if (id == previous) list.selected = static_cast<int>(list.lines.size()) - 1;
  }
  if (previous != 0) session.UsbId = previous;
  return list;
}

}  // namespace meter
