// fwloader started by hand on a meter that another program holds: it sends
// nothing to it, names the holder and exits 1. (Started by dorvane-cli under
// its lock, it programs: the update and recover tests.)
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "cli/program_run.h"
#include "meter/programmer_command.h"
#include "platform/meter_lock.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/cli_process.h"

namespace cli::testing {
namespace {

TEST_F(CliFixture, FwloaderStartedByHandLeavesAMeterInUseAlone) {
  CliProcess monitor(folder(), {"monitor", "--id", "0x2C3D", "--interval", "0.2"});
  bool held = false;
  for (int i = 0; i < 200 && !held; ++i) {
    const auto holder = platform::MeterInUse(kMeter152);
    held = holder && holder->processId == monitor.pid();
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(held) << monitor.err();
  const auto hex = folder() / "firmware.hex";
  std::ofstream(hex) << ":00000001FF\n";
  const auto eeprom = service().memory(kMeter152).eeprom;

  // This process holds no lock: fwloader gets no DORVANE_METER_OWNER and is
  // on its own, as when started by hand.
  auto start = meter::ProgrammerStartFor(DORVANE_OUT_DIR, static_cast<std::int32_t>(kMeter152), hex.string());
  start.arguments.back() += ";batch";  // no window: its message goes to standard error
  const auto programmer = RunProgram(start.program, start.arguments);
  ASSERT_TRUE(programmer.started);
  EXPECT_EQ(programmer.exitCode, 1);
  EXPECT_EQ(service().state(kMeter152), sim::DeviceState::Firmware)
      << "the meter was sent into its boot loader";
  EXPECT_EQ(service().memory(kMeter152).eeprom, eeprom);
}

}  // namespace
}  // namespace cli::testing
