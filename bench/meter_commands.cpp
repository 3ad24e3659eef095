// What one meter command costs the program itself: two opens, the write, the
// message lookup, the read and two closes, against the in-process simulator
// with no latency. One LitEEprom, and a whole LitParams (187 of them). The CPU
// column is this thread's time alone, the simulator's thread not counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "config/message_lookup.h"
#include "meter/parameter_block.h"
#include "tests/meter/simulated_dorvane.h"

namespace {

constexpr std::uint32_t kMeter = 0x00BE0001;

// A copy of the shipped config.xml, so that the real lookup reads what the
// program reads.
class ConfigCopy {
 public:
  ConfigCopy() : folder_(std::filesystem::temp_directory_path() / "dorvane-bench-meter") {
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(std::filesystem::path(DORVANE_SOURCE_DIR) / "data" / "config.xml", Path(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~ConfigCopy() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path Path() const { return folder_ / "config.xml"; }

 private:
  std::filesystem::path folder_;
};

// The simulated meter and the program's stack over it; `realLookup` reads
// config.xml at every command as the program does, otherwise the lookup is a
// constant and the figure is the exchange alone.
struct Bench {
  explicit Bench(bool realLookup)
      : sim({}, false),
        stack(sim.link, kMeter, realLookup ? config::MessageLookupFor(config.Path()) : Constant()) {
    sim.add(kMeter);
    // The program's config.xml was written long before: past the timestamp
    // resolution, the lookup trusts the file's stamp and reads nothing.
    if (realLookup) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  static meter::MessageLookup Constant() {
    return [](const std::string&, const std::string& key, const std::string&) { return key; };
  }
  ConfigCopy config;
  meter::testing::SimulatedDorvane sim;
  meter::testing::MeterStack stack;
};

void BM_LitEEprom(benchmark::State& state) {
  Bench bench(state.range(0) != 0);
  int address = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.stack.dorvane.LitEEprom(address));
    address = (address + 1) % 133;
  }
  if (bench.stack.session.TimeOut) state.SkipWithError("the meter timed out");
  state.SetLabel(state.range(0) ? "config.xml lookup" : "constant lookup");
}
BENCHMARK(BM_LitEEprom)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LitParams(benchmark::State& state) {
  Bench bench(state.range(0) != 0);
  meter::ParameterBlock block;
  for (auto _ : state) {
    block.LitParams(bench.stack.dorvane);
    benchmark::ClobberMemory();
  }
  if (bench.stack.session.TimeOut) state.SkipWithError("the meter timed out");
  state.SetItemsProcessed(state.iterations() * 187);
  state.SetLabel(state.range(0) ? "config.xml lookup" : "constant lookup");
}
BENCHMARK(BM_LitParams)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The share of the cycle that is the session alone: both opens (each through
// the control device) and both closes, no frame.
void BM_UsbOpenClose(benchmark::State& state) {
  Bench bench(false);
  for (auto _ : state) {
    bench.stack.usb.UsbOpen(static_cast<std::int32_t>(kMeter));
    bench.stack.usb.UsbClose();
  }
}
BENCHMARK(BM_UsbOpenClose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
