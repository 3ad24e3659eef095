// save, diff and restore against a simulated meter: a setting changed on the
// meter after the save shows in diff (exit 4) and in restore --dry-run (exit
// 4, nothing written); restore writes it back verified, with its backup and
// log entry; a meter gone silent in the middle of the write or a cell that
// does not keep its byte ends the restore with exit 1 and a failed entry.
#include <fstream>

#include <gtest/gtest.h>

#include "meter/operations_log.h"
#include "meter/parameter_map.h"
#include "meter/settings_file.h"
#include "meter/settings_table.h"
#include "sim/fault.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/golden_file.h"

namespace cli::testing {
namespace {

class SettingsCommands : public CliFixture {
 protected:
  SettingsCommands() { EXPECT_EQ(Run({"save", "--id", "0x1A2B", file()}).status, 0); }

  std::string file() const { return (folder() / "settings.json").string(); }
  int index() const { return meter::FindSetting("Pulse Number (band 1)")->index; }

  // The meter's byte changed by another hand than dorvane-cli's.
  void ChangeOnTheMeter(std::uint8_t value) {
    auto eeprom = service().memory(kMeter164).eeprom;
    eeprom[static_cast<std::size_t>(index())] = value;
    service().setEeprom(kMeter164, eeprom);
  }
  std::uint8_t OnTheMeter() const {
    return service().memory(kMeter164).eeprom[static_cast<std::size_t>(index())];
  }
  sim::Service& service() const { return const_cast<SettingsCommands*>(this)->CliFixture::service(); }

  std::vector<meter::OperationEntry> Logged() const { return meter::OperationsLog(logFile()).Read().entries; }
};

// A factory-values request whose reset never came (bytes 63 and 64 both 0)
// would be carried out by the restore's own reset; the restore clears it and
// reads the meter again after the reset.
TEST_F(SettingsCommands, ARestoreOntoAMeterWithAPendingFactoryRequestKeepsTheSettingsThroughItsReset) {
  ChangeOnTheMeter(7);
  auto eeprom = service().memory(kMeter164).eeprom;
  eeprom[meter::pm::kFactoryRequestA] = eeprom[meter::pm::kFactoryRequestB] = 0;
  service().setEeprom(kMeter164, eeprom);

  const auto restore = Run({"restore", "--id", "0x1A2B", file(), "--yes"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(OnTheMeter(), 4);
  const auto after = service().memory(kMeter164).eeprom;
  EXPECT_FALSE(after[meter::pm::kFactoryRequestA] == 0 && after[meter::pm::kFactoryRequestB] == 0);
  EXPECT_EQ(Run({"diff", "--id", "0x1A2B", file()}).status, 0);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_TRUE(Logged()[0].done);
}

// Dates as dates, unit codes with their names, flow ranges with their unit
// and the valve by name; the JSON keeps the values and adds the texts.
TEST_F(SettingsCommands, DiffShowsDatesUnitsAndTheValveAsATechnicianReadsThem) {
  auto eeprom = service().memory(kMeter164).eeprom;
  const auto put = [&](const char* name, std::uint8_t value) {
    eeprom[static_cast<std::size_t>(meter::FindSetting(name)->index)] = value;
  };
  put("Meter Units", 2);
  put("Units", 4);
  put("Valve Type", 0);
  const int date = meter::FindSetting("Programming date")->index;
  for (int i = 0; i < 4; ++i) eeprom[static_cast<std::size_t>(date + i)] = 0;  // 1 January 1970
  service().setEeprom(kMeter164, eeprom);

  const auto diff = Run({"diff", "--id", "0x1A2B", file()});
  EXPECT_EQ(diff.status, 4);
  ExpectGolden("diff_readable.txt", diff.out);
  const auto json = Run({"diff", "--id", "0x1A2B", file(), "--json"});
  ExpectGolden("diff_readable.json", json.out);
}

TEST_F(SettingsCommands, DiffAndDryRunShowTheChangedSettingAndRestorePutsItBack) {
  EXPECT_EQ(Run({"diff", "--id", "0x1A2B", file()}).out, "");
  EXPECT_EQ(Run({"diff", "--id", "0x1A2B", file()}).status, 0);
  ChangeOnTheMeter(7);

  const auto diff = Run({"diff", "--id", "0x1A2B", file()});
  EXPECT_EQ(diff.status, 4);
  EXPECT_EQ(diff.err, "");
  ExpectGolden("diff.txt", diff.out);
  const auto json = Run({"diff", "--id", "0x1A2B", file(), "--json"});
  EXPECT_EQ(json.status, 4);
  ExpectGolden("diff.json", json.out);

  const auto dryRun = Run({"restore", "--id", "0x1A2B", file(), "--dry-run"});
  EXPECT_EQ(dryRun.status, 4);
  EXPECT_EQ(dryRun.out, diff.out);
  EXPECT_EQ(OnTheMeter(), 7);
  EXPECT_TRUE(Logged().empty());

  const auto restore = Run({"restore", "--id", "0x1A2B", file(), "--yes"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_NE(restore.out.find("Restored 1 setting(s) of the meter 0x00001A2B"), std::string::npos)
      << restore.out;
  EXPECT_EQ(OnTheMeter(), 4);
  EXPECT_EQ(Run({"diff", "--id", "0x1A2B", file()}).status, 0);

  const auto entries = Logged();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].program, "dorvane-cli");
  EXPECT_EQ(entries[0].operation, "restore");
  EXPECT_TRUE(entries[0].done);
  ASSERT_EQ(entries[0].changes.size(), 1u);
  EXPECT_EQ(entries[0].changes[0].name, "Pulse Number (band 1)");
  EXPECT_EQ(entries[0].changes[0].before, "7");
  EXPECT_EQ(entries[0].changes[0].after, "4");
  // The backup holds the block as it was before: the changed setting.
  ASSERT_TRUE(std::filesystem::exists(entries[0].backupFile));
  EXPECT_EQ(meter::ReadSettingsFile(entries[0].backupFile).snapshot->block[static_cast<std::size_t>(index())],
            7);
}

TEST_F(SettingsCommands, ACellThatKeepsItsByteIsNotVerifiedAndNamedAndLogged) {
  ChangeOnTheMeter(7);
  service().stickEepromByte(kMeter164, index());
  const auto result = Run({"restore", "--id", "0x1A2B", file(), "--yes"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("The meter did not keep what was written:"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("(byte " + std::to_string(index()) + "): written 4, read 7"), std::string::npos)
      << result.err;
  const auto entries = Logged();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].done);
  EXPECT_NE(entries[0].reason.find("did not keep"), std::string::npos) << entries[0].reason;
}

TEST_F(SettingsCommands, AMeterSilentInTheMiddleOfTheWriteFailsWithMissingDorvaneAndIsLogged) {
  ChangeOnTheMeter(7);
  // The scan's version request, the block read, then a few frames of the write.
  constexpr int kBlockRead = 187;
  service().setFault(kMeter164, {sim::FaultKind::SilentAfter, 1 + kBlockRead + 3});
  const auto result = Run({"restore", "--id", "0x1A2B", file(), "--yes"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.find("Restored"), std::string::npos);
  EXPECT_NE(
      result.err.find("Missing Dorvane: the meter 0x00001A2B stopped answering while writing its settings"),
      std::string::npos)
      << result.err;
  const auto entries = Logged();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].done);
  EXPECT_FALSE(entries[0].backupFile.empty());
}

TEST_F(SettingsCommands, AFileThatIsNotASettingsFileChangesNothing) {
  std::ofstream(folder() / "other.json") << R"({"format": "something-else"})";
  const auto before = service().memory(kMeter164).eeprom;
  const auto other = (folder() / "other.json").string();
  for (const auto& arguments : {std::vector<std::string>{"diff", "--id", "0x1A2B", other},
                                std::vector<std::string>{"restore", "--id", "0x1A2B", other, "--yes"}}) {
    const auto result = Run(arguments);
    EXPECT_EQ(result.status, 2) << arguments[0];
    EXPECT_NE(result.err.find("cannot use"), std::string::npos) << result.err;
  }
  EXPECT_EQ(service().memory(kMeter164).eeprom, before);
  EXPECT_TRUE(Logged().empty());
}

}  // namespace
}  // namespace cli::testing
