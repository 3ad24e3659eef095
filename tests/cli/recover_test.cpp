// recover end to end: an update cut short by an unplug while the real
// fwloader programs the simulated meter leaves it in its boot loader;
// recover programs it again (fwloader finds the boot loader already there),
// waits for the firmware and restores the backup the update made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "meter/operations_log.h"
#include "meter/settings_table.h"
#include "tests/app/assembled_firmware.h"
#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

using namespace std::chrono_literals;

class Recover : public CliFixture {
 protected:
  Recover() { clock.stepping = true; }

  std::filesystem::path Assemble() {
    return app::testing::AssembleFirmware164(folder() / "firmware" / "dorvane.hex");
  }

  // The meter 0x2C3D with a changed setting, left in its boot loader by an
  // update unplugged while it was being programmed.
  void LeaveInBootloader(const std::filesystem::path& hex) {
    auto eeprom = service().memory(kMeter152).eeprom;
    eeprom[PulseNumber()] = 7;
    service().setEeprom(kMeter152, eeprom);
    beforeProgram = [this] { service().setFault(kMeter152, {sim::FaultKind::UnplugAfter, 512, -1}); };
    const auto update = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
    beforeProgram = nullptr;
    ASSERT_EQ(update.status, 1) << update.err;
    service().plug(kMeter152);
    for (int i = 0; i < 2000 && service().state(kMeter152) != sim::DeviceState::Bootloader; ++i)
      std::this_thread::sleep_for(1ms);
    ASSERT_EQ(service().state(kMeter152), sim::DeviceState::Bootloader);
  }

  static std::size_t PulseNumber() {
    return static_cast<std::size_t>(meter::FindSetting("Pulse Number (band 1)")->index);
  }
};

TEST_F(Recover, AMeterLeftInItsBootloaderRunsItsFirmwareAgainWithItsBackupsSettings) {
  const auto hex = Assemble();
  ASSERT_NO_FATAL_FAILURE(LeaveInBootloader(hex));
  // What the backup holds is no longer what the meter holds.
  auto eeprom = service().memory(kMeter152).eeprom;
  eeprom[PulseNumber()] = 3;
  service().setEeprom(kMeter152, eeprom);

  const auto result = Run({"recover", "--id", "0x2C3D", hex.string(), "--restore", "--yes"});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  EXPECT_EQ(service().state(kMeter152), sim::DeviceState::Firmware);
  EXPECT_NE(result.out.find("The meter 0x00002C3D runs firmware"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Restored 1 setting(s) from the backup"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Pulse Number (band 1)"), std::string::npos) << result.out;
  EXPECT_EQ(service().memory(kMeter152).eeprom[PulseNumber()], 7);

  // One entry for the recovery, its restore included.
  const auto entries = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].operation, "recover");
  EXPECT_TRUE(entries[0].done) << entries[0].reason;
  EXPECT_EQ(entries[0].step, "Finished");
  EXPECT_EQ(entries[1].operation, "update");
  EXPECT_FALSE(entries[1].done);
  EXPECT_EQ(entries[1].step, "Programmer");
}

TEST_F(Recover, IsRefusedForARunningMeterOrABadFileAndEndsWithAFailingProgrammer) {
  const auto broken = folder() / "broken.hex";
  std::ofstream(broken) << ":this is not a HEX file\n";
  const auto hex = Assemble();
  const auto running = Run({"recover", "--id", "0x1A2B", hex.string(), "--yes"});
  EXPECT_EQ(running.status, 3);
  EXPECT_NE(running.err.find("dorvane-cli update"), std::string::npos) << running.err;

  ASSERT_NO_FATAL_FAILURE(LeaveInBootloader(hex));
  // A file that cannot be programmed is refused before the programmer starts.
  const auto refused = Run({"recover", "--id", "0x2C3D", broken.string(), "--yes"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("cannot be programmed"), std::string::npos) << refused.err;
  EXPECT_EQ(service().state(kMeter152), sim::DeviceState::Bootloader);

  // The meter unplugged again while it is programmed: it stays in its boot loader.
  beforeProgram = [this] { service().setFault(kMeter152, {sim::FaultKind::UnplugAfter, 512, -1}); };
  const auto failed = Run({"recover", "--id", "0x2C3D", hex.string(), "--yes"});
  beforeProgram = nullptr;
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(
      failed.err.find("fwloader ended with exit status 3. The meter is left in its boot loader. The meter "
                      "0x00002C3D stays in its boot loader"),
      std::string::npos)
      << failed.err;
}

}  // namespace
}  // namespace cli::testing
