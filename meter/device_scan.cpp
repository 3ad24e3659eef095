/*
 * Walks the driver's positions and sorts each meter into answering, in use or silent, then adds
 * the devices in their bootloader. The session's UsbId and TimeOut are working state during the
 * walk: the id is set before each probe, and the flag tells afterwards whether the meter answered.
 * The line texts are built here too, so that the lists word a device alike.
 */
#include "meter/device_scan.h"

#include <algorithm>
#include <cstdio>

#include "meter/version.h"

namespace meter {

DeviceList ScanDevices(SessionState& session, Multiusb& usb, LinkLibrary& link) {
  DeviceList list;
  const std::int32_t previous = session.UsbId;
  // A count of zero or below skips the loop, and the bootloaders are still listed.
  const std::int32_t count = std::min(link.USB_GetDeviceCount(), kMaxDevices);
  for (std::int32_t position = 0; position < count; ++position) {
    session.UsbId = link.USB_GetDeviceUniqueID(position);
    // The lock is looked up before anything is sent, because a request would disturb the program
    // that holds the meter.
    if (auto holder = platform::MeterInUse(static_cast<std::uint32_t>(session.UsbId))) {
      DeviceLine line;
      line.text = InUseLine(session.UsbId, *holder);
      line.uniqueId = session.UsbId;
      line.inUseBy = holder;
      list.inUse.push_back(line);
      continue;
    }
    // A time-out left by the previous device would otherwise drop this one although it answered.
    session.TimeOut = false;
    const auto reply = ProbeVersion(usb, session.UsbId);
    if (session.TimeOut) continue;  // silent: left out, without a message
    // The line's id is asked of the driver again, as the list always did.
    const std::int32_t id = link.USB_GetDeviceUniqueID(position);
    list.lines.push_back({.text = VersionLine(reply),
                          .uniqueId = id,
                          .productType = ProductTypeOf(reply),
                          .firmware = FirmwareText(reply),
                          .inUseBy = std::nullopt});
    // The index is taken after the line was added, so the first line gives 0. A previously
    // selected meter that is silent or in use matches nothing here and leaves -1.
    if (id == previous) list.selected = static_cast<int>(list.lines.size()) - 1;
  }
  // 0 means that no meter was selected before; UsbId then keeps the id of the last position
  // visited.
  if (previous != 0) session.UsbId = previous;
  list.bootloaders = ScanBootloaders(link);
  return list;
}

std::string BootloaderLine(std::int32_t uniqueId) {
  char text[64];
  // The dash is an em dash in UTF-8, the program's text encoding.
  std::snprintf(text, sizeof text, "Dorvane %08X \xE2\x80\x94 in boot loader",
                static_cast<unsigned>(uniqueId));
  return text;
}

std::string InUseLine(std::int32_t uniqueId, const platform::LockHolder& holder) {
  char text[32];
  std::snprintf(text, sizeof text, "Dorvane %08X", static_cast<unsigned>(uniqueId));
  return text + std::string(" \xE2\x80\x94 in use by ") + platform::Describe(holder);
}

std::vector<DeviceLine> ScanBootloaders(LinkLibrary& link) {
  std::vector<DeviceLine> lines;
  const std::int32_t count = std::min(link.USB_GetBootloaderCount(), kMaxDevices);
  for (std::int32_t position = 0; position < count; ++position) {
    const std::int32_t id = link.USB_GetBootloaderUniqueID(position);
    if (id == -1) continue;  // it left its bootloader since the count
    // A holder does not take the device off this list, unlike in the scan of the meters; it only
    // changes the text and fills inUseBy.
    auto holder = platform::MeterInUse(static_cast<std::uint32_t>(id));
    lines.push_back({.text = holder ? BootloaderLine(id) + ", in use by " + platform::Describe(*holder)
                                    : BootloaderLine(id),
                     .uniqueId = id,
                     .inBootloader = true,
                     .productType = 0,
                     .firmware = {},
                     .inUseBy = holder});
  }
  return lines;
}

}  // namespace meter
