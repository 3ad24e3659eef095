#include "meter/device_scan.h"

#include "meter/version.h"

namespace meter {

DeviceList ScanDevices(SessionState& session, Multiusb& usb, LinkLibrary& link) {
  DeviceList list;
  const std::int32_t previous = session.UsbId;
  const std::int32_t count = link.USB_GetDeviceCount();
  for (std::int32_t position = 0; position < count; ++position) {
    session.UsbId = link.USB_GetDeviceUniqueID(position);
    session.TimeOut = false;
    const auto reply = ProbeVersion(usb, session.UsbId);
    if (session.TimeOut) continue;  // silent: left out, without a message
    // The line's id is asked of the driver again, as the list always did.
    const std::int32_t id = link.USB_GetDeviceUniqueID(position);
    list.lines.push_back({VersionLine(reply), id, ProductTypeOf(reply), FirmwareText(reply)});
    if (id == previous) list.selected = static_cast<int>(list.lines.size()) - 1;
  }
  if (previous != 0) session.UsbId = previous;
  return list;
}

}  // namespace meter
