#pragma once
// Simulated devices for a device test: the device service running in this
// process on a private device directory, and the real link library from the
// output folder to reach them.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "meter/link_library.h"
#include "sim/service.h"
#include "tests/link/scratch_dir.h"
#include "tests/link/trace_transfers.h"

namespace ardv::testing {

class SimulatedDevices {
 public:
  explicit SimulatedDevices(std::chrono::milliseconds timeLimit = std::chrono::milliseconds(100))
      : service_(Options(dir_.path(), timeLimit)) {
    service_.start();
  }

  void add(std::uint32_t id, std::uint8_t productType = 13, std::array<std::uint8_t, 3> version = {1, 6, 1}) {
    sim::DeviceSpec spec;
    spec.uniqueId = id;
    spec.productType = productType;
    spec.version = version;
    service_.addDevice(spec);
  }

  sim::Service& service() { return service_; }
  const std::filesystem::path& directory() const { return dir_.path(); }

  // The frames written to (W) or the answers read from (R) one device, as
  // the trace's hex texts ("F0 00 00 ..."; "" for a time-out).
  std::vector<std::string> transfers(std::uint32_t id, char direction) const {
    return ardv::testing::TraceTransfers(service_.trace(), id, direction);
  }

  meter::LoadedLinkLibrary link{DORVANE_OUT_DIR};

 private:
  static sim::ServiceOptions Options(const std::filesystem::path& dir, std::chrono::milliseconds timeLimit) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = timeLimit;
    options.keepTrace = true;
    return options;
  }

  ScratchDeviceDir dir_;
  sim::Service service_;
};

}  // namespace ardv::testing
