/*
 * Recognises request frames by their leading bytes and length, tells how long the reply to each
 * is, and builds the version reply. The functions keep no state.
 */
#include "sim/meter_commands.h"

#include <algorithm>

namespace sim::cmd {

bool isReset(const Bytes& frame) {
  return frame.size() == kResetLength &&
         std::all_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b == 0; });
}

std::optional<std::size_t> replyLength(const Bytes& frame) {
  if (frame.empty() || isReset(frame)) return std::nullopt;
  switch (frame[0]) {
    case kVersion:
    case kLectureVolume:
      return 5;
    case kRazVolume:
    case kLitVariable:
    case kLitValeur:
    case kLitEEprom:
    case kEcritEEprom:
      return 2;
    case kCalibration:
      // A point capture answers 2 bytes; write, poll and cancel answer 3.
      if (frame.size() > 1 && frame[1] <= 2) return 2;
      return 3;
    default:
      return std::nullopt;
  }
}

bool isBootloadCommand(const Bytes& frame, std::uint8_t bootCommand) {
  // The size test comes first: it keeps the indexing and begin() + 3 inside the frame.
  return frame.size() >= 3 && frame[0] == bootCommand && frame[1] == 0xA5 && frame[2] == 0x5A &&
         std::all_of(frame.begin() + 3, frame.end(), [](std::uint8_t b) { return b == 0; });
}

Bytes versionReply(const DeviceSpec& spec) {
  // The last two numbers swap places: version 1, 6, 2 gives the bytes 0xF0, 1, product type, 2, 6.
  return Bytes{kVersion, spec.version[0], spec.productType, spec.version[2], spec.version[1]};
}

}  // namespace sim::cmd
