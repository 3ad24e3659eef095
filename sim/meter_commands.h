#pragma once
// The request codes that a Halyx device's firmware understands, and the fixed
// length of the reply to each.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/model.h"

namespace sim::cmd {

constexpr std::uint8_t kCalibration = 0x06;
constexpr std::uint8_t kVersion = 0xF0;
constexpr std::uint8_t kRazVolume = 0xF1;
constexpr std::uint8_t kLectureVolume = 0xF2;
constexpr std::uint8_t kLitVariable = 0xFB;
constexpr std::uint8_t kLitValeur = 0xFC;
constexpr std::uint8_t kLitEEprom = 0xFE;
constexpr std::uint8_t kEcritEEprom = 0xFF;

// Byte 1 of a calibration request: 0 to 2 capture a point, the rest as named.
constexpr std::uint8_t kCalibrationWriteCaptured = 3;
constexpr std::uint8_t kCalibrationWriteKept = 4;
constexpr std::uint8_t kCalibrationPoll = 0xFE;
constexpr std::uint8_t kCalibrationCancel = 0xFF;

constexpr std::size_t kRequestLength = 9;
constexpr std::size_t kResetLength = 12;

// The reset is the one frame that is not a 9-byte request: 12 zero bytes.
bool isReset(const Bytes& frame);

// Length of the reply to a request; nothing for the reset and unknown codes.
std::optional<std::size_t> replyLength(const Bytes& frame);

// The bootload command: the device's code, then 0xA5, 0x5A, then zeros.
bool isBootloadCommand(const Bytes& frame, std::uint8_t bootCommand);

// The 5-byte answer to the version request.
Bytes versionReply(const DeviceSpec& spec);

}  // namespace sim::cmd
