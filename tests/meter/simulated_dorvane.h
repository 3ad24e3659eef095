#pragma once
// A meter stack for device tests: the device service in this process with
// simulated meters whose measurements run on a test clock, the real link
// library, and the command set over it with a scripted prompter and a test
// clock for the program's pauses.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "meter/dorvane.h"
#include "meter/link_library.h"
#include "meter/meter_connection.h"
#include "meter/multiusb.h"
#include "meter/session_state.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/test_clock.h"
#include "sim/service.h"
#include "tests/link/scratch_dir.h"
#include "tests/link/trace_transfers.h"

namespace meter::testing {

class SimulatedDorvane {
 public:
  explicit SimulatedDorvane(sim::ModelFactory models = {}, bool keepTrace = true)
      : service_(Options(dir_.path(), std::move(models), keepTrace, deviceClock)) {
    service_.start();
  }

  // A meter (product type 13) that starts from its factory block.
  void add(std::uint32_t id, std::array<std::uint8_t, 3> version = {1, 6, 1}) {
    sim::DeviceSpec spec;
    spec.uniqueId = id;
    spec.productType = 13;
    spec.version = version;
    service_.addDevice(spec);
  }

  sim::Service& service() { return service_; }
  sim::Bytes eeprom(std::uint32_t id) const { return service_.memory(id).eeprom; }

  // The frames written to (W) or the answers read from (R) a device, as hex
  // texts ("F0 00 00 ..."; "" for a time-out).
  std::vector<std::string> transfers(std::uint32_t id, char direction) const {
    return ardv::testing::TraceTransfers(service_.trace(), id, direction);
  }

  // Moves the meters' time; only between commands, while the service is idle.
  platform::fakes::TestClock deviceClock;
  meter::LoadedLinkLibrary link{DORVANE_OUT_DIR};

 private:
  static sim::ServiceOptions Options(const std::filesystem::path& dir, sim::ModelFactory models,
                                     bool keepTrace, const platform::Clock& clock) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = std::chrono::milliseconds(100);
    options.keepTrace = keepTrace;
    options.models = std::move(models);
    options.clock = &clock;
    return options;
  }

  ardv::testing::ScratchDeviceDir dir_;
  sim::Service service_;
};

// The program's side: session, prompter, lookup, and the connection the
// programs build (frame exchange, commands, block, operations).
struct MeterStack {
  // Without a lookup of its own, every key is recorded and answered "text of <key>".
  MeterStack(meter::LinkLibrary& link, std::uint32_t id, meter::MessageLookup lookup = {})
      : connection(session, prompter, lookup ? std::move(lookup) : Lookup(), link, clock),
        usb(connection.usb()),
        dorvane(connection.dorvane()) {
    session.UsbId = static_cast<std::int32_t>(id);
  }

  meter::MessageLookup Lookup() {
    return [this](const std::string&, const std::string& key, const std::string&) {
      lookups.push_back(key);
      return "text of " + key;
    };
  }

  meter::SessionState session;
  platform::fakes::ScriptedPrompter prompter;
  platform::fakes::TestClock clock;
  std::vector<std::string> lookups;
  meter::MeterConnection connection;
  meter::Multiusb& usb;
  meter::Dorvane& dorvane;
};

}  // namespace meter::testing
