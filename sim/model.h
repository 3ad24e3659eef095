#pragma once
// How a simulated device behaves: the service hands every frame written to a
// device to the model of the mode the device runs in (its own firmware or its
// USB bootloader) and queues what the model answers as the device's pending
// reply. Models live on the service's thread and need no locking.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sim/input_signal.h"

namespace platform {
class Clock;
}

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// What a device answers to the version request, and how the service shows it.
struct DeviceSpec {
  std::uint32_t uniqueId = 0;
  std::uint8_t productType = 0;
  // The three version numbers in the order of the version reply's bytes 1, 4
  // and 3: 1, 6, 1 list as "1.61".
  std::array<std::uint8_t, 3> version{1, 0, 0};
  // First byte of the bootload command that this device's firmware obeys.
  std::uint8_t bootCommand = 23;
  // What the flow sensor on a meter's input sends.
  InputSignal input{};
};

// The chip's memories, shared by the firmware and the bootloader of a device
// so that what one writes the other sees after a restart.
struct Memory {
  static constexpr std::size_t kFlashSize = 0x8000;
  static constexpr std::size_t kEepromSize = 256;
  static constexpr std::size_t kConfigSize = 14;  // 0x300000 to 0x30000D
  static constexpr std::uint32_t kConfigBase = 0x300000;

  Bytes flash = Bytes(kFlashSize, 0xFF);
  Bytes eeprom = Bytes(kEepromSize, 0xFF);
  Bytes config = Bytes(kConfigSize, 0xFF);
  // The chip identifier at 0x3FFFFE: device code × 32 + revision.
  std::uint16_t chipId = 0x1200;

  // A device leaves the factory with an application: the bootloader checks
  // for the GOTO at the application's reset vector (0xEF at 0x0201).
  static Memory withApplication();
};

enum class Transition {
  Stay,
  EnterBootloader,  // restart into the USB bootloader
  StartFirmware,    // restart into the device's own firmware
};

struct Outcome {
  std::optional<Bytes> reply;  // becomes the device's pending reply
  Transition next = Transition::Stay;
};

// Connections are numbered by the service; a model may remember which
// connection did what (the bootloader's run-mode byte rule needs it).
using ConnectionId = std::uint64_t;

class Model {
 public:
  virtual ~Model() = default;
  virtual Outcome onFrame(const Bytes& frame, ConnectionId from) = 0;
  // A client closed one of its connections to this device.
  virtual Outcome onDisconnect(ConnectionId /*connection*/) { return {}; }
  // The whole EEPROM changed behind the model's back (a state file loaded).
  virtual void onMemoryReplaced() {}
};

// What a model gets when the device starts in its mode. The references stay
// valid for the model's whole life.
struct DeviceContext {
  const DeviceSpec& spec;
  Memory& memory;
  const platform::Clock& clock;  // paces simulated measurements
};

using MakeModel = std::function<std::unique_ptr<Model>(DeviceContext&)>;

// Chooses each device's behaviour. A null result from `bootloader` means the
// device has no bootloader and ignores the bootload command.
struct ModelFactory {
  MakeModel firmware;
  MakeModel bootloader;
};

}  // namespace sim
