#pragma once
// A Halyx device in its PIC18 USB bootloader: it answers the bootloader
// packets (cmd | len | address low, high, upper | data) on the device's
// ARDV_BOOT_ socket, on the chip of sim/boot_chip.h. It restarts into the
// firmware on the reset packet, or when the connection that last wrote a
// run-mode byte other than 0xFF closes, provided an application is there.
#include <optional>

#include "sim/model.h"

namespace sim {

class BootloaderModel : public Model {
 public:
  explicit BootloaderModel(DeviceContext& device) : memory_(device.memory) {}
  Outcome onFrame(const Bytes& frame, ConnectionId from) override;
  Outcome onDisconnect(ConnectionId connection) override;

  static constexpr std::uint8_t kVersionMajor = 1;
  static constexpr std::uint8_t kVersionMinor = 0;
  // The EEPROM addresses of the run-mode byte, the new and the old place.
  static constexpr std::uint32_t kRunModeAddress = 0x00FF;
  static constexpr std::uint32_t kOldRunModeAddress = 0x7FFF;

 private:
  struct RunModeWrite {
    ConnectionId connection;
    std::uint8_t value;
  };

  Outcome answer(const Bytes& frame, ConnectionId from);
  Outcome leave() const;

  Memory& memory_;
  std::optional<RunModeWrite> runMode_;
};

}  // namespace sim
