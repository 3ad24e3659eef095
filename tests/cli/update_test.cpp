// update end to end: dorvane-cli starts the real fwloader (batch mode) on a
// simulated meter served in this process, which leaves its firmware for its
// boot loader, is programmed with a HEX file that gpasm assembles here, and
// comes back. The update's own steps end with the factory-values request;
// the comparison with the backup finds what it took and restores it, so the
// meter ends with its previous settings. A programmer that fails stops the
// update before anything is written back.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "meter/operations_log.h"
#include "meter/settings_table.h"
#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

class Update : public CliFixture {
 protected:
  Update() { clock.stepping = true; }

  std::filesystem::path Assemble() {
    const auto hex = folder() / "new firmware" / "dorvane.hex";
    std::filesystem::create_directories(hex.parent_path());
    const auto source = std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/app/fixtures/firmware_164.asm";
    const std::string command = "gpasm -q -o '" + hex.string() + "' '" + source.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "gpasm (gputils) is needed: tools/install-deps.sh";
    return hex;
  }

  // A setting that the factory block holds otherwise, changed on the meter.
  void ChangeASetting() {
    auto eeprom = service().memory(kMeter152).eeprom;
    eeprom[static_cast<std::size_t>(meter::FindSetting("Pulse Number (band 1)")->index)] = 7;
    service().setEeprom(kMeter152, eeprom);
  }
};

TEST_F(Update, TheMeterIsProgrammedAndEndsWithItsPreviousSettings) {
  ChangeASetting();
  const auto saved = (folder() / "before.json").string();
  ASSERT_EQ(Run({"save", "--id", "0x2C3D", saved}).status, 0);
  const auto hex = Assemble();

  const auto result = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Restored from the backup after the factory request:"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Pulse Number (band 1)"), std::string::npos) << result.out;
  // The meter holds its settings: only what the update itself sets differs.
  const auto diff = Run({"diff", "--id", "0x2C3D", saved, "--json"});
  EXPECT_EQ(diff.out.find("Pulse Number (band 1)"), std::string::npos) << diff.out;
  EXPECT_EQ(diff.out.find("IIR Filter"), std::string::npos) << diff.out;

  const auto entries = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].operation, "update");
  EXPECT_TRUE(entries[0].done) << entries[0].reason;
  EXPECT_TRUE(std::filesystem::exists(entries[0].backupFile));
}

TEST_F(Update, AProgrammerThatFailsStopsTheUpdateAndSaysHowToRecover) {
  const auto hex = folder() / "broken.hex";
  std::ofstream(hex) << ":this is not a HEX file\n";
  const auto before = service().memory(kMeter152).eeprom;
  const auto result = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("fwloader ended with exit status"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("the settings were not written back. The meter may be waiting in its boot loader"),
            std::string::npos)
      << result.err;
  // Nothing was written back after the failure.
  const auto entries = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].done);
  EXPECT_EQ(service().memory(kMeter152).eeprom, before);
}

}  // namespace
}  // namespace cli::testing
