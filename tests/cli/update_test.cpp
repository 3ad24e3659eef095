// update end to end: dorvane-cli starts the real fwloader (batch mode) on a
// simulated meter served in this process, which leaves its firmware for its
// boot loader, is programmed with a HEX file that gpasm assembles here, and
// comes back. The update's own steps end with the factory-values request;
// the comparison with the backup finds what it took and restores it, so the
// meter ends with its previous settings. A programmer that fails stops the
// update before anything is written back.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "meter/operations_log.h"
#include "meter/settings_table.h"
#include "sim/dorvane_block.h"
#include "tests/app/assembled_firmware.h"
#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

class Update : public CliFixture {
 protected:
  Update() { clock.stepping = true; }

  std::filesystem::path Assemble() {
    return app::testing::AssembleFirmware164(folder() / "new firmware" / "dorvane.hex");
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
  EXPECT_NE(result.out.find("Restored from the backup after the factory request:"), std::string::npos)
      << result.out;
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
  const auto hex = Assemble();
  const auto before = service().memory(kMeter152).eeprom;
  // The meter is unplugged at the second row it is programmed with.
  beforeProgram = [this] { service().setFault(kMeter152, {sim::FaultKind::UnplugAfter, 512, -1}); };
  const auto result = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("fwloader ended with exit status 3. The meter is left in its boot loader."),
            std::string::npos)
      << result.err;
  EXPECT_NE(
      result.err.find("the settings were not written back. The meter may be waiting in its boot loader"),
      std::string::npos)
      << result.err;
  // Nothing was written back after the failure.
  const auto entries = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].done);
  EXPECT_EQ(entries[0].step, "Programmer");
  EXPECT_EQ(service().memory(kMeter152).eeprom, before);
}

// A file the programmer could not program is refused while the meter still
// runs its firmware: nothing reaches the meter, and the message says why.
TEST_F(Update, ABadHexFileIsRefusedBeforeTheMeterIsSentIntoItsBootLoader) {
  const struct {
    const char* name;
    const char* text;
    const char* why;
  } cases[] = {
      {"not a HEX file", "this is not a HEX file\n", "not an Intel HEX record"},
      {"a broken record", ":this is not a HEX record\n", "checksum"},
      {"cut short", ":0402000000EF00F01B\n", "no end record"},
      {"a damaged record", ":0402000000EF00F01C\n:00000001FF\n", "checksum"},
      {"no application start", ":0402040000EF00F017\n:00000001FF\n", "no application start"},
      {"over the boot loader", ":0401000000EF00F01C\n:0402000000EF00F01B\n:00000001FF\n",
       "inside the boot loader"},
      {"over the end marker", ":0402000000EF00F01B\n:027FF00000008F\n:00000001FF\n", "end marker"},
  };
  const auto before = service().memory(kMeter152).eeprom;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hex = folder() / "bad.hex";
    std::ofstream(hex) << c.text;
    bool programmed = false;
    beforeProgram = [&] { programmed = true; };
    const auto result = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("cannot be programmed"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nothing was sent to the meter"), std::string::npos) << result.err;
    EXPECT_FALSE(programmed);
    EXPECT_EQ(service().state(kMeter152), sim::DeviceState::Firmware);
    EXPECT_EQ(service().memory(kMeter152).eeprom, before);
  }
}

// The meter loses its power while its settings are written back: the failed
// update names the way back, list and every command naming the meter say its
// update did not finish, and update again finishes it from the journal with
// the settings from before the update, not the factory values the cut left.
TEST_F(Update, AnUpdateCutInTheWriteBackIsFinishedByTheNextUpdate) {
  ChangeASetting();
  const auto hex = Assemble();
  afterProgram = [this] { service().setFault(kMeter152, {sim::FaultKind::UnplugAfter, 5, -1}); };
  const auto cut = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  afterProgram = nullptr;
  ASSERT_EQ(cut.status, 1) << cut.err;
  EXPECT_NE(cut.err.find("finish the update with dorvane-cli update --id 0x00002C3D"), std::string::npos)
      << cut.err;
  service().plug(kMeter152);  // the power is back

  const auto listed = nlohmann::json::parse(Run({"list", "--json"}).out);
  const auto entries = [this] { return meter::OperationsLog(logFile()).Read().entries; };
  ASSERT_EQ(entries().size(), 1u);
  const auto backup = entries()[0].backupFile;
  for (const auto& device : listed) {
    const bool cutOne = device["id"] == kMeter152;
    EXPECT_EQ(device["unfinished_update"], cutOne) << device;
    if (cutOne)
      EXPECT_EQ(device["backup"], backup);
    else
      EXPECT_FALSE(device.contains("backup"));
  }
  const auto read = Run({"read", "--id", "0x2C3D"});
  EXPECT_NE(read.err.find(
                "the last firmware update of the meter 0x00002C3D did not finish (after Defaults); finish "
                "it with dorvane-cli update --id 0x00002C3D"),
            std::string::npos)
      << read.err;

  const auto finished = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  ASSERT_EQ(finished.status, 0) << finished.err;
  EXPECT_NE(finished.out.find("its unfinished update is finished"), std::string::npos) << finished.out;
  const auto eeprom = service().memory(kMeter152).eeprom;
  EXPECT_EQ(eeprom[static_cast<std::size_t>(meter::FindSetting("Pulse Number (band 1)")->index)], 7);
  EXPECT_FALSE(eeprom[sim::dorvane::kFactoryMarkA] == 0 && eeprom[sim::dorvane::kFactoryMarkB] == 0)
      << "a factory request pending";
  // The log tells the story: the cut update, then its finishing, on the same backup.
  const auto story = entries();
  ASSERT_EQ(story.size(), 2u);
  EXPECT_FALSE(story[1].done);
  EXPECT_EQ(story[1].step, "WriteBack");
  EXPECT_TRUE(story[0].done) << story[0].reason;
  EXPECT_EQ(story[0].operation, "update");
  EXPECT_EQ(story[0].step, "Finished");
  EXPECT_TRUE(story[0].backupFile.empty()) << "no backup of what the cut left";
  EXPECT_NE(finished.err.find(backup), std::string::npos) << finished.err;
  for (const auto& device : nlohmann::json::parse(Run({"list", "--json"}).out))
    EXPECT_EQ(device["unfinished_update"], false) << device;
}

// The meter loses its power while it is programmed and comes back in its boot
// loader: update again finds it there, programs it and ends with the settings
// from before the cut update, from its journal's backup.
TEST_F(Update, AnUpdateCutInTheProgrammingIsFinishedByTheNextUpdate) {
  ChangeASetting();
  const auto hex = Assemble();
  // The meter is unplugged at the second row it is programmed with.
  beforeProgram = [this] { service().setFault(kMeter152, {sim::FaultKind::UnplugAfter, 512, -1}); };
  const auto cut = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  beforeProgram = nullptr;
  ASSERT_EQ(cut.status, 1) << cut.err;
  EXPECT_NE(cut.err.find("finish the update with dorvane-cli update --id 0x00002C3D"), std::string::npos)
      << cut.err;
  service().plug(kMeter152);  // the power is back: the meter waits in its boot loader
  for (int i = 0; i < 2000 && service().state(kMeter152) != sim::DeviceState::Bootloader; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(service().state(kMeter152), sim::DeviceState::Bootloader);

  const auto finished = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  ASSERT_EQ(finished.status, 0) << finished.err;
  EXPECT_NE(finished.out.find("its unfinished update is finished"), std::string::npos) << finished.out;
  EXPECT_EQ(service().state(kMeter152), sim::DeviceState::Firmware);
  const auto eeprom = service().memory(kMeter152).eeprom;
  EXPECT_EQ(eeprom[static_cast<std::size_t>(meter::FindSetting("Pulse Number (band 1)")->index)], 7);
  EXPECT_FALSE(eeprom[sim::dorvane::kFactoryMarkA] == 0 && eeprom[sim::dorvane::kFactoryMarkB] == 0)
      << "a factory request pending";
  const auto story = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_EQ(story.size(), 2u);
  EXPECT_FALSE(story[1].done);
  EXPECT_EQ(story[1].step, "Programmer");
  EXPECT_TRUE(story[0].done) << story[0].reason;
  EXPECT_EQ(story[0].step, "Finished");
  for (const auto& device : nlohmann::json::parse(Run({"list", "--json"}).out))
    EXPECT_EQ(device["unfinished_update"], false) << device;
}

// Ctrl-C never cuts fwloader short: before the programmer it stops the update
// with nothing sent; once the programmer runs, the update goes on to its end.
TEST_F(Update, CtrlCStopsOnlyBeforeTheProgrammerAndOtherwiseLetsTheUpdateFinish) {
  ChangeASetting();
  const auto hex = Assemble();
  const auto before = service().memory(kMeter152).eeprom;
  bool programmed = false;
  beforeProgram = [&] { programmed = true; };
  interruptAt = 1;
  auto result = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("stopped by Ctrl-C before the programmer started; nothing was sent"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(programmed);
  EXPECT_EQ(service().memory(kMeter152).eeprom, before);
  EXPECT_EQ(watched, (std::vector<bool>{true, false}));

  // Ctrl-C while fwloader runs.
  interruptAt = 0;
  beforeProgram = [this] { interruptAt = checks + 1; };
  result = Run({"update", "--id", "0x2C3D", hex.string(), "--yes"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("Ctrl-C came once the programmer had started"), std::string::npos) << result.err;
  const auto pulse = static_cast<std::size_t>(meter::FindSetting("Pulse Number (band 1)")->index);
  EXPECT_EQ(service().memory(kMeter152).eeprom[pulse], 7);
  const auto entries = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_FALSE(entries.empty());
  EXPECT_TRUE(entries[0].done) << entries[0].reason;
  EXPECT_EQ(entries[0].step, "Finished");
}

}  // namespace
}  // namespace cli::testing
