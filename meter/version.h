#pragma once
// The version request of the device list: which product a device is and which
// firmware it runs, as the list line shows it.
#include <array>
#include <cstdint>
#include <string>

#include "meter/multiusb.h"

namespace meter {

inline constexpr int kVersionRequest = 0xF0;
inline constexpr int kVersionReplyLength = 5;
// The product-type code of a Dorvane meter.
inline constexpr int kDorvaneProductType = 13;

// The name of a product-type code of the maker's device family.
std::string ProductTypeName(int code);

// The list line for a version reply: "Dorvane (13) 1.61".
std::string VersionLine(const std::vector<std::uint8_t>& reply);

// The parts of a version reply that the line shows: the product-type code,
// and the version as "1.61".
int ProductTypeOf(const std::vector<std::uint8_t>& reply);
std::string FirmwareText(const std::vector<std::uint8_t>& reply);

// Asks the device `uniqueId` for its version, without any message: the reply,
// all zeros after a time-out.
std::vector<std::uint8_t> ProbeVersion(Multiusb& usb, std::int32_t uniqueId);

// Asks the device `uniqueId` for its version, without any message, and gives
// its list line. After a time-out (TimeOut set) the line is that of an
// all-zero reply, which the caller does not list.
std::string LitVersion(Multiusb& usb, std::int32_t uniqueId);

}  // namespace meter
