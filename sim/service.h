#pragma once
// The device service: the control device and one socket per simulated device
// in a device directory, served on a background thread. A test starts one on a
// temporary folder, adds devices, talks to them through the real link library
// and looks inside; the ardv-sim program runs the same service.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/fault.h"
#include "sim/model.h"
#include "sim/stream_socket.h"

namespace sim {

enum class DeviceState {
  Firmware,    // ARDV_DEV_ socket, counted by the control device
  Bootloader,  // ARDV_BOOT_ socket
  Restarting,  // no socket until the restart delay has passed
  Unplugged,   // no socket
};

struct ServiceOptions {
  std::filesystem::path directory;  // empty: defaultDeviceDirectory()
  // How long a read waits for a reply that has not come.
  std::chrono::milliseconds timeLimit{300};
  // How long after the request a reply becomes readable.
  std::chrono::milliseconds latency{0};
  // How long a device is gone while it restarts into or out of its bootloader.
  std::chrono::milliseconds restartDelay{1000};
  std::filesystem::path traceFile;  // empty: no trace file
  bool keepTrace = false;           // keep the trace in memory for trace()
  // Devices' behaviour; members left empty take the standard models.
  ModelFactory models;
  // Paces simulated measurements; null: the system's monotonic clock. Time
  // limits and delays of the transport always run on real time.
  const platform::Clock* clock = nullptr;
  // Folder of per-device EEPROM files (ARDV_<id>.eeprom); empty: none. A
  // device added with a file there starts with its content; the service
  // saves each EEPROM that changed, now and then and when it stops.
  std::filesystem::path stateDirectory;
  // Also serve the stream form (TCP) on this loopback endpoint, with a fresh
  // token in <directory>/ARDV_TCP_TOKEN and the port in ARDV_TCP_PORT.
  std::optional<LoopbackEndpoint> tcp;
};

// <directory>/ARDV_BOOT_%08X for the bootloader, ARDV_DEV_%08X otherwise.
std::filesystem::path deviceSocketPath(const std::filesystem::path& directory, std::uint32_t id,
                                       DeviceState mode);

// Where a device's EEPROM is kept in the state directory: ARDV_%08X.eeprom.
std::filesystem::path stateFilePath(const std::filesystem::path& stateDirectory, std::uint32_t id);

class Service {
 public:
  explicit Service(ServiceOptions options);
  ~Service();  // stops
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Checks or creates the directory, opens every socket and starts serving.
  // Throws std::runtime_error (bad directory, socket in use, ...), leaving no
  // socket behind.
  void start();
  // Closes every connection and removes every socket it made. Idempotent.
  void stop();
  bool running() const;

  // Devices appear in the control device's order in which they were added.
  // Throws std::invalid_argument for an id already present,
  // std::runtime_error for an unreadable state file.
  void addDevice(const DeviceSpec& spec, Memory memory = Memory::withApplication());

  // Unplugging removes the socket and ends every connection; plugging brings
  // the device back, at its place in the order, in the mode it was in.
  void unplug(std::uint32_t id);
  void plug(std::uint32_t id);
  // A silent device takes frames and never answers.
  void setSilent(std::uint32_t id, bool silent);
  // The next `count` writes to the device are refused ('w' with 0 bytes).
  void refuseWrites(std::uint32_t id, int count);

  // Faults on demand (sim/fault.h). A frame fault replaces the device's
  // previous one and counts frames from now; a StuckEeprom fault adds a stuck
  // cell and leaves the frame fault alone; FaultKind::None clears both.
  // Throws std::invalid_argument for an unknown device, a negative count or
  // an address outside the EEPROM.
  void setFault(std::uint32_t id, const Fault& fault);
  // The same as setFault(id, {FaultKind::StuckEeprom, 0, address}).
  void stickEepromByte(std::uint32_t id, int address);
  // The same as setFault(id, {}): the device is sound again.
  void clearFaults(std::uint32_t id);

  DeviceState state(std::uint32_t id) const;
  Memory memory(std::uint32_t id) const;
  // Replaces the whole EEPROM, stuck cells included (this is the tester's
  // hand, not a write of the device's).
  void setEeprom(std::uint32_t id, const Bytes& eeprom);
  // Runs `fn` on the service's thread with the model the device runs now
  // (null while it is unplugged or restarting). `fn` must not call the service.
  void withModel(std::uint32_t id, const std::function<void(Model*)>& fn);
  std::vector<std::string> trace() const;

  const std::filesystem::path& directory() const;
  // The socket of a device in its firmware (ARDV_DEV_) or bootloader (ARDV_BOOT_).
  std::filesystem::path socketPath(std::uint32_t id, DeviceState mode) const;
  // The port of the stream form while it runs; 0 without it.
  std::uint16_t tcpPort() const;
  // The file that holds the stream form's token.
  std::filesystem::path tokenFile() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
