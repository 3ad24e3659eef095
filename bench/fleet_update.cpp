// The firmware update of many meters: `--jobs 8` over 8 simulated meters
// against one meter alone, each through the whole update flow with a real
// fwloader per meter, at 1 ms link latency. The goal is that eight at once
// take at most 1.5 times one alone.
//
// The update's fixed pauses (4 s, 1 s, 3 s, 2 s, 2 s: twelve seconds) are
// passed at 1/20 of their length, and the simulated meters restart in 200 ms
// instead of a second: at full length the pauses alone would make any ratio
// near 1 and say nothing about the link, the programmer and the threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cli/program_run.h"
#include "meter/fleet_update.h"
#include "meter/programmer_command.h"
#include "platform/testing/scoped_variable.h"
#include "platform/testing/scratch_folder.h"
#include "sim/service.h"
#include "tests/link/scratch_dir.h"

namespace {

constexpr int kPauseDivisor = 20;

// Real time, pauses cut to a twentieth.
class ScaledClock : public platform::Clock {
 public:
  std::chrono::milliseconds monotonic() const override { return system_.monotonic(); }
  std::time_t wallTime() const override { return system_.wallTime(); }
  void pause(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(duration / kPauseDivisor);
  }

 private:
  platform::SystemClock system_;
};

class NoFront : public meter::FleetFront {
 public:
  void Entering(std::uint32_t, meter::UpdateStep) override {}
};

struct Fleet {
  explicit Fleet(int meters) : service(Options(devices.path())) {
    service.start();
    for (int i = 0; i < meters; ++i) {
      sim::DeviceSpec spec;
      spec.uniqueId = 0x00BE0100u + static_cast<std::uint32_t>(i);
      spec.productType = 13;
      spec.version = {1, 6, 1};
      service.addDevice(spec);
      plan.meters.push_back({spec.uniqueId, false});
    }
    plan.jobs = meters;
    hex = folder.path() / "dorvane.hex";
    const auto source = std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/app/fixtures/firmware_164.asm";
    const std::string command =
        "gpasm -q -o '" + hex.string() + "' '" + source.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("gpasm (gputils) is needed");
  }

  static sim::ServiceOptions Options(const std::filesystem::path& directory) {
    sim::ServiceOptions options;
    options.directory = directory;
    options.latency = std::chrono::milliseconds(1);
    options.restartDelay = std::chrono::milliseconds(200);
    return options;
  }

  meter::FleetSetup Setup() {
    meter::FleetSetup setup{link, clock, meter::program::kDorvaneCli, hex, {}, {}, {}, {}};
    setup.lookup = [] {
      return [](const std::string&, const std::string& key, const std::string&) { return key; };
    };
    setup.records = [this](const meter::MessageLookup& lookup) {
      return meter::ChangeRecords{meter::BackupStore(folder.path() / "backups"),
                                  meter::OperationsLog(folder.path() / "state" / "operations.jsonl"),
                                  meter::program::kDorvaneCli,
                                  lookup,
                                  {}};
    };
    setup.programmer = [this](std::uint32_t id) {
      auto start =
          meter::ProgrammerStartFor(DORVANE_OUT_DIR, static_cast<std::int32_t>(id), hex.string(), "English");
      start.arguments.back() += ";batch";
      return cli::RunProgram(start.program, start.arguments);
    };
    return setup;
  }

  platform::fakes::ScratchFolder folder{"bench-fleet"};
  platform::fakes::ScopedVariable runtime{"XDG_RUNTIME_DIR", (folder.path() / "runtime").string()};
  platform::fakes::ScopedVariable temp{"TMPDIR", folder.path().string()};
  ardv::testing::ScratchDeviceDir devices;
  sim::Service service;
  meter::LoadedLinkLibrary link{DORVANE_OUT_DIR};
  ScaledClock clock;
  meter::FleetPlan plan;
  std::filesystem::path hex;
};

// range(0) meters, all at once.
void BM_FleetUpdate(benchmark::State& state) {
  Fleet fleet(static_cast<int>(state.range(0)));
  const auto setup = fleet.Setup();
  NoFront front;
  for (auto _ : state) {
    const auto rows = meter::RunFleetUpdate(fleet.plan, setup, front);
    for (const auto& row : rows)
      if (row.result != meter::FleetResult::Done)
        state.SkipWithError(("a meter failed: " + row.message).c_str());
  }
}
BENCHMARK(BM_FleetUpdate)->Arg(1)->Arg(8)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
