#pragma once
// The seven calls of the bootloader library PICBOOT_M, as the programming
// sequence makes them. The program binds them from the library file; tests
// hand a simulated chip.
#include <cstdint>
#include <stdexcept>

namespace programmer {

// The request record of ReadPIC and WritePIC, 12 bytes, little-endian, passed by
// reference to the library.
struct BootRecord {
  std::uint8_t Command = 0;
  std::uint8_t Length = 0;
  std::uint16_t Reserved = 0;
  std::uint32_t Address = 0;
  std::uint8_t BlockSize = 0;
  std::uint8_t BytesPerAddr = 0;
  std::uint16_t Retries = 0;
};
static_assert(sizeof(BootRecord) == 12, "the library reads a 12-byte record");

// OpenPIC's third argument: which side of the device to open.
inline constexpr std::int32_t kOpenFirmware = 250;
inline constexpr std::int32_t kOpenBootloader = 150;

// The receive buffer of ReadRawData.
inline constexpr int kRawBufferSize = 257;

// Thrown by a call when the library or one of its functions is missing; the
// run ends with this message.
class BootloaderUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Bootloader {
 public:
  virtual ~Bootloader() = default;
  // A handle of 1 or more, or a value below 1 when no connection was opened.
  virtual std::int32_t OpenPIC(std::int32_t deviceId, std::int32_t reserved, std::int32_t mode) = 0;
  virtual std::int16_t ClosePIC(std::int32_t handle) = 0;
  virtual std::int16_t SendRawData(std::int32_t handle, const std::uint8_t* bytes, std::int32_t count) = 0;
  // Fills up to kRawBufferSize bytes; the number received, 0 or less for none.
  virtual std::int16_t ReadRawData(std::int32_t handle, std::uint8_t* buffer, std::uint8_t& flag) = 0;
  // Sends `sendCount` bytes of `packet` and reads the answer into it (at most
  // `receiveLimit` bytes); a negative result is the error code.
  virtual std::int16_t SendGetPacket(std::int32_t handle, std::uint8_t* packet, std::int32_t sendCount,
                                     std::int32_t receiveLimit, std::int32_t retries) = 0;
  // Above 0 on success, the data from byte 0 of `data`.
  virtual std::int16_t ReadPIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) = 0;
  // Negative on failure.
  virtual std::int16_t WritePIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) = 0;
};

}  // namespace programmer
