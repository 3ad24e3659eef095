/*
 * Asks a device for its version and formats the reply as a list line. LitVersion gets the bytes
 * from ProbeVersion and hands them to VersionLine, which joins the product name, its code and the
 * firmware text. All reply bytes are read through ReplyByte, so formatting also works on a short
 * or empty reply.
 */
#include "meter/version.h"

namespace meter {

std::string ProductTypeName(int code) {
  switch (code) {
    case 1:
      return "k-Rec";
    case 2:
      return "k-Node A";
    case 3:
      return "k-Node B";
    case 4:
      return "k-Hoist";
    case 5:
      return "k-Stream";
    case 6:
      return "k-Motor";
    case 7:
      return "k-Motor XB";
    case 8:
      return "RDX";
    case 9:
      return "RDX XB";
    case 10:
      return "k-Steer";
    case 11:
      return "k-Volt";
    case 12:
      return "k-Clock";
    case 13:
      return "Dorvane";
    case 14:
      return "";
    case 15:
      return "k-Node5-12";
    case 16:
      return "k-Node12-24";
    case 18:
      return "k-Vane";
    // Both codes share a name; in the list line only the number in brackets tells them apart.
    case 19:
    case 20:
      return "k-Rec 33";
    case 23:
      return "Tandem-2";
    case 24:
      return "k-Motor-34";
    default:
      // Codes without a case, such as 0, 17 or 21, end here, so an all-zero reply still gives a
      // complete line, ending in "(0) 0.00".
      return "Generic Halyx";
  }
}

namespace {
int ReplyByte(const std::vector<std::uint8_t>& reply, std::size_t i) {
  return i < reply.size() ? reply[i] : 0;
}
}  // namespace

int ProductTypeOf(const std::vector<std::uint8_t>& reply) {
  return ReplyByte(reply, 2);
}

// The last two numbers are joined without a separator or padding: bytes 1, 6 and 1 read "1.61",
// but 1, 6 and 12 read "1.612".
std::string FirmwareText(const std::vector<std::uint8_t>& reply) {
  // Byte 1 is the first version number, byte 4 the second, byte 3 the third.
  return std::to_string(ReplyByte(reply, 1)) + "." + std::to_string(ReplyByte(reply, 4)) +
         std::to_string(ReplyByte(reply, 3));
}

std::string VersionLine(const std::vector<std::uint8_t>& reply) {
  const int type = ProductTypeOf(reply);
  return ProductTypeName(type) + " (" + std::to_string(type) + ") " + FirmwareText(reply);
}

std::vector<std::uint8_t> ProbeVersion(Multiusb& usb, std::int32_t uniqueId) {
  const std::vector<int> frame{kVersionRequest, 0, 0, 0, 0, 0, 0, 0, 0};
  return usb.Probe(uniqueId, frame, kVersionReplyLength);
}

std::string LitVersion(Multiusb& usb, std::int32_t uniqueId) {
  return VersionLine(ProbeVersion(usb, uniqueId));
}

}  // namespace meter
