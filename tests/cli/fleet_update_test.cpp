// update of many meters end to end: dorvane-cli runs one real fwloader per
// meter, several at once, on simulated meters served in this process. One
// meter is unplugged while it is programmed: the others, under way, finish;
// its row says it failed, list names its unfinished update, and the next
// update finishes it. Nothing of one meter (backup, log entry, journal, the
// programmer's region files) is ever another's.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/fleet_output.h"
#include "meter/operations_log.h"
#include "meter/parameter_map.h"
#include "meter/settings_file.h"
#include "meter/update_journal.h"
#include "platform/meter_lock.h"
#include "tests/app/assembled_firmware.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/cli_process.h"

namespace cli::testing {
namespace {

constexpr std::uint32_t kMeter161 = 0x3E4F;

class FleetUpdate : public CliFixture {
 protected:
  FleetUpdate() {
    clock.stepping = true;
    service().addDevice(Spec(kMeter161, {1, 6, 1}));
    std::filesystem::create_directories(temp_);
    // Each meter its own serial number, so that a row, a backup or a journal
    // that took another meter's would show it.
    SetSerial(kMeter164, 164001);
    SetSerial(kMeter152, 152001);
    SetSerial(kMeter161, 161001);
  }

  static sim::DeviceSpec Spec(std::uint32_t id, std::array<std::uint8_t, 3> version) {
    sim::DeviceSpec spec;
    spec.uniqueId = id;
    spec.productType = 13;
    spec.version = version;
    return spec;
  }

  void SetSerial(std::uint32_t id, std::int32_t serial) {
    auto eeprom = service().memory(id).eeprom;
    for (int i = 0; i < 4; ++i)
      eeprom[static_cast<std::size_t>(meter::pm::kSerialNumber + i)] =
          static_cast<std::uint8_t>(serial >> (8 * i));
    service().setEeprom(id, eeprom);
  }

  std::int32_t Serial(std::uint32_t id) {
    const auto eeprom = service().memory(id).eeprom;
    std::uint32_t serial = 0;
    for (int i = 3; i >= 0; --i)
      serial = (serial << 8) | eeprom[static_cast<std::size_t>(meter::pm::kSerialNumber + i)];
    return static_cast<std::int32_t>(serial);
  }

  // The keys of every row of `update --json`, in their order.
  static void ExpectJsonKeys(const RunResult& result) {
    for (const auto& row : nlohmann::ordered_json::parse(result.out)) {
      std::vector<std::string> keys;
      for (const auto& [key, value] : row.items()) keys.push_back(key);
      EXPECT_EQ(keys, (std::vector<std::string>{"id", "serial", "firmware_before", "firmware_after", "result",
                                                "settings", "backup", "message"}));
    }
  }

  std::filesystem::path Assemble() {
    return app::testing::AssembleFirmware164(folder() / "new firmware" / "dorvane.hex");
  }

  // The rows of `update --json`, by meter.
  static std::map<std::uint32_t, nlohmann::json> Rows(const RunResult& result) {
    std::map<std::uint32_t, nlohmann::json> rows;
    for (const auto& row : nlohmann::json::parse(result.out)) rows[row["id"].get<std::uint32_t>()] = row;
    return rows;
  }

  std::filesystem::path JournalOf(std::uint32_t id) const {
    return meter::JournalFile(meter::JournalFolderBeside(logFile()), id);
  }

  // The folder under which fwloader makes its private region folder.
  std::filesystem::path temp_ = folder() / "tmp";

 private:
  platform::fakes::ScopedVariable tmpdir_{"TMPDIR", temp_.string()};
};

TEST_F(FleetUpdate, OneMeterUnpluggedInItsProgrammingFailsAloneAndIsFinishedByTheNextUpdate) {
  const auto hex = Assemble();
  const auto before161 = service().memory(kMeter161).eeprom;
  // The third meter loses its cable at the second row it is programmed with.
  beforeProgramOf = [this](std::uint32_t id) {
    if (id == kMeter161) service().setFault(kMeter161, {sim::FaultKind::UnplugAfter, 512, -1});
  };
  const auto cut = Run({"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--id", "0x3E4F",
                        "--jobs", "3", "--json", "--yes"});
  beforeProgramOf = nullptr;
  EXPECT_EQ(cut.status, 1) << cut.err;
  auto rows = Rows(cut);
  ASSERT_EQ(rows.size(), 3u) << cut.out;
  const std::map<std::uint32_t, std::pair<std::int32_t, const char*>> meters = {
      {kMeter164, {164001, "1.64"}}, {kMeter152, {152001, "1.52"}}, {kMeter161, {161001, "1.61"}}};
  for (const auto& [id, expected] : meters) {
    SCOPED_TRACE(id);
    const auto& row = rows[id];
    EXPECT_EQ(row["serial"], expected.first) << row;
    EXPECT_EQ(row["firmware_before"], expected.second) << row;
    // Its own backup: in its own folder, holding its own id and serial number.
    const auto backup = meter::ReadSettingsFile(row["backup"].get<std::string>());
    ASSERT_TRUE(backup.snapshot) << row;
    EXPECT_EQ(backup.snapshot->uniqueId, id);
    EXPECT_EQ(meter::BlockOf(backup.snapshot->block).ReadLongParams(meter::pm::kSerialNumber),
              expected.first);
    // Its own journal, naming its own backup.
    const auto journal = meter::ReadJournal(JournalOf(id)).journal;
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->uniqueId, id);
    EXPECT_EQ(journal->serialNumber, expected.first);
    EXPECT_EQ(journal->backup.string(), row["backup"].get<std::string>());
    EXPECT_EQ(journal->finished, id != kMeter161);
  }
  for (const auto id : {kMeter164, kMeter152}) {
    EXPECT_EQ(rows[id]["result"], "done") << rows[id];
    EXPECT_EQ(rows[id]["settings"], "kept") << rows[id];
    // The simulated firmware reports the version of its meter, programmed or not.
    EXPECT_EQ(rows[id]["firmware_after"], meters.at(id).second) << rows[id];
    EXPECT_EQ(Serial(id), meters.at(id).first);
  }
  EXPECT_EQ(rows[kMeter161]["result"], "failed");
  EXPECT_NE(rows[kMeter161]["message"].get<std::string>().find("fwloader"), std::string::npos)
      << rows[kMeter161];
  EXPECT_NE(cut.err.find("finish it with dorvane-cli update --id 0x00003E4F"), std::string::npos) << cut.err;
  // One log entry per meter, each with its own backup.
  const auto entries = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_EQ(entries.size(), 3u);
  std::set<std::uint32_t> logged;
  for (const auto& entry : entries) {
    logged.insert(entry.uniqueId);
    EXPECT_EQ(entry.backupFile, rows[entry.uniqueId]["backup"].get<std::string>());
    EXPECT_EQ(entry.done, entry.uniqueId != kMeter161) << entry.reason;
  }
  EXPECT_EQ(logged.size(), 3u);
  // Every programmer's region files went with its run.
  EXPECT_TRUE(std::filesystem::is_empty(temp_));
  EXPECT_EQ(service().memory(kMeter161).eeprom, before161) << "nothing written back after the cut";

  service().plug(kMeter161);  // the cable is back
  const auto listed = Run({"list"});
  EXPECT_NE(listed.out.find("last update did not finish: dorvane-cli update --id 0x00003E4F"),
            std::string::npos)
      << listed.out;

  const auto finished = Run({"update", hex.string(), "--all", "--jobs", "3", "--json", "--yes"});
  ASSERT_EQ(finished.status, 0) << finished.err << finished.out;
  rows = Rows(finished);
  ASSERT_EQ(rows.size(), 3u) << finished.out;
  EXPECT_EQ(rows[kMeter161]["message"], "its unfinished update is finished");
  EXPECT_EQ(rows[kMeter161]["serial"], 161001);
  EXPECT_EQ(Serial(kMeter161), 161001);
  EXPECT_TRUE(meter::ReadJournal(JournalOf(kMeter161)).journal->finished);
  EXPECT_TRUE(std::filesystem::is_empty(temp_));
}

// Ctrl-C, as a terminal sends it to the program's whole process group, while
// the first of three meters is programmed, one meter at a time, and once more
// a moment later: that meter's update goes on to its end, the other two are
// never started and say so in the table, and the exit status is a failure's.
TEST_F(FleetUpdate, CtrlCFinishesTheMeterUnderWayAndStartsNoOther) {
  const auto hex = Assemble();
  // The program's records where this test reads them.
  platform::fakes::ScopedVariable state("XDG_STATE_HOME", (folder() / "state").string());
  platform::fakes::ScopedVariable data("XDG_DATA_HOME", (folder() / "data").string());
  const auto before152 = service().memory(kMeter152).eeprom;
  const auto before161 = service().memory(kMeter161).eeprom;
  CliProcess run(
      folder(),
      {"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--id", "0x3E4F", "--jobs", "1", "--yes"},
      true);
  ASSERT_GT(run.pid(), 0);
  bool programming = false;
  for (int i = 0; i < 6000 && !programming; ++i) {
    programming = service().state(kMeter164) == sim::DeviceState::Bootloader;
    if (!programming) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(programming) << run.err();
  run.Interrupt();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.Interrupt();  // pressed again: the meter being programmed still finishes
  EXPECT_EQ(run.Wait(std::chrono::minutes(2)), 1) << run.err();

  const auto err = run.err();
  EXPECT_NE(err.find("Ctrl-C: no further meter is started"), std::string::npos) << err;
  EXPECT_NE(err.find("stopped by Ctrl-C: 2 of 3 meters were not updated"), std::string::npos) << err;
  std::istringstream lines(run.out());
  std::string heading, line;
  std::getline(lines, heading);
  std::map<std::string, std::string> table;
  while (std::getline(lines, line)) table[line.substr(0, line.find(' '))] = line;
  ASSERT_EQ(table.size(), 3u) << run.out();
  EXPECT_NE(table["0x00001A2B"].find(" done "), std::string::npos) << run.out();
  for (const char* id : {"0x00002C3D", "0x00003E4F"}) {
    EXPECT_NE(table[id].find(" not started "), std::string::npos) << run.out();
    EXPECT_NE(table[id].find("nothing was sent to it"), std::string::npos) << run.out();
  }
  // The first meter was programmed and given its settings back; the others
  // never left their firmware.
  const auto journal = meter::ReadJournal(JournalOf(kMeter164)).journal;
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->finished);
  EXPECT_EQ(Serial(kMeter164), 164001);
  for (const auto id : {kMeter164, kMeter152, kMeter161})
    EXPECT_EQ(service().state(id), sim::DeviceState::Firmware) << id;
  EXPECT_EQ(service().memory(kMeter152).eeprom, before152);
  EXPECT_EQ(service().memory(kMeter161).eeprom, before161);
  EXPECT_FALSE(std::filesystem::exists(JournalOf(kMeter152)));
  EXPECT_FALSE(std::filesystem::exists(JournalOf(kMeter161)));
  const auto entries = meter::OperationsLog(logFile()).Read().entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].uniqueId, kMeter164);
  EXPECT_TRUE(entries[0].done) << entries[0].reason;
  EXPECT_TRUE(std::filesystem::is_empty(temp_)) << "the programmer's region files went with its run";
}

// Ctrl-C while the first meter is still read, before its programmer: that
// meter is already under way and goes on to its end all the same.
TEST_F(FleetUpdate, CtrlCBeforeTheFirstMetersProgrammerStillFinishesIt) {
  const auto hex = Assemble();
  interruptAt = 2;  // the first check is the queue's, the second the first meter's reading
  const auto result =
      Run({"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--id", "0x3E4F", "--json", "--yes"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(watched, (std::vector<bool>{true, false}));
  const auto rows = Rows(result);
  ASSERT_EQ(rows.size(), 3u) << result.out;
  EXPECT_EQ(rows.at(kMeter164)["result"], "done") << rows.at(kMeter164);
  EXPECT_TRUE(meter::ReadJournal(JournalOf(kMeter164)).journal->finished);
  for (const auto id : {kMeter152, kMeter161}) {
    EXPECT_EQ(rows.at(id)["result"], "not started") << rows.at(id);
    EXPECT_FALSE(std::filesystem::exists(JournalOf(id)));
  }
}

// The command line's rules: what is refused before anything is sent, the
// exit status of each way a run ends, and the keys of every --json row.
TEST_F(FleetUpdate, ExitStatusesAndJsonKeys) {
  const auto hex = Assemble();
  const auto bad = folder() / "bad.hex";
  std::ofstream(bad) << "this is not a HEX file\n";
  platform::MeterLock held;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* says;
    std::function<void()> before;
  };
  const std::vector<Case> cases = {
      {"--all with --id", {"update", hex.string(), "--all", "--id", "0x1A2B", "--yes"}, 2, "excludes", {}},
      {"no jobs",
       {"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--jobs", "0", "--yes"},
       2,
       "--jobs",
       {}},
      {"a bad HEX file",
       {"update", bad.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--yes"},
       2,
       "nothing was sent to any meter",
       {}},
      {"not confirmed", {"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D"}, 2, "--yes", {}},
      {"a meter that does not answer",
       {"update", hex.string(), "--id", "0x1A2B", "--id", "0x99", "--yes"},
       3,
       "no meter 0x00000099 answers",
       {}},
      {"not a Dorvane",
       {"update", hex.string(), "--id", "0x1A2B", "--id", "0x80000009", "--yes"},
       3,
       "not a Dorvane",
       {}},
      // The first meter's journal is no journal: it fails with nothing
      // sent, and without --keep-going the second is not started.
      {"a failure stops the queue",
       {"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--json", "--yes"},
       1,
       "2 of 2 meters were not updated",
       [this] {
         std::filesystem::create_directories(JournalOf(kMeter164).parent_path());
         std::ofstream(JournalOf(kMeter164)) << "not a journal";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) c.before();
    const auto eeprom164 = service().memory(kMeter164).eeprom;
    const auto result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(service().memory(kMeter164).eeprom, eeprom164) << "the first meter is never changed here";
    if (c.status != 1) {
      EXPECT_TRUE(result.out.empty()) << result.out;
      continue;
    }
    ExpectJsonKeys(result);
    const auto rows = Rows(result);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(kMeter164)["result"], "failed");
    EXPECT_EQ(rows.at(kMeter152)["result"], "not started");
  }
  EXPECT_EQ(service().state(kMeter152), sim::DeviceState::Firmware);
  EXPECT_FALSE(std::filesystem::exists(JournalOf(kMeter152))) << "nothing started on the second meter";

  // The same refusal as a table: a line of headings, then one line per meter
  // in the order named.
  const auto table = Run({"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--yes"});
  EXPECT_EQ(table.status, 1) << table.err;
  std::istringstream lines(table.out);
  std::string heading, first, second, more;
  std::getline(lines, heading);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(heading.rfind("ID ", 0), 0u) << table.out;
  for (const char* column : {"SERIAL", "FIRMWARE", "RESULT", "SETTINGS", "BACKUP", "MESSAGE"})
    EXPECT_NE(heading.find(column), std::string::npos) << column;
  EXPECT_EQ(first.rfind("0x00001A2B ", 0), 0u) << table.out;
  EXPECT_NE(first.find(" failed "), std::string::npos) << table.out;
  EXPECT_EQ(second.rfind("0x00002C3D ", 0), 0u) << table.out;
  EXPECT_NE(second.find(" not started "), std::string::npos) << table.out;
  EXPECT_FALSE(std::getline(lines, more)) << table.out;

  // Another program holds the first meter: its row names the holder, and
  // with --keep-going the second is updated.
  std::filesystem::remove(JournalOf(kMeter164));
  held = platform::MeterLock::Take(kMeter164, "dorvane");
  const auto eeprom164 = service().memory(kMeter164).eeprom;
  const auto result =
      Run({"update", hex.string(), "--id", "0x1A2B", "--id", "0x2C3D", "--json", "--keep-going", "--yes"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("1 of 2 meters were not updated"), std::string::npos) << result.err;
  EXPECT_EQ(service().memory(kMeter164).eeprom, eeprom164);
  ExpectJsonKeys(result);
  const auto rows = Rows(result);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at(kMeter164)["result"], "failed");
  EXPECT_NE(rows.at(kMeter164)["message"].get<std::string>().find("in use by dorvane (process"),
            std::string::npos)
      << rows.at(kMeter164);
  EXPECT_EQ(rows.at(kMeter152)["result"], "done");
  EXPECT_EQ(rows.at(kMeter152)["firmware_after"], "1.52");
}

// The programmer's failure comes in paragraphs; the table keeps one line per
// meter all the same, and the JSON keeps the message as it is.
TEST(FleetTable, AMessageOfSeveralParagraphsKeepsItsMeterOnOneLine) {
  meter::FleetRow failed;
  failed.uniqueId = 0x2C3D;
  failed.result = meter::FleetResult::Failed;
  failed.message = "fwloader ended with exit status 3.\n\nThe meter may be waiting in its boot loader";
  meter::FleetRow done;
  done.uniqueId = 0x1A2B;
  done.result = meter::FleetResult::Done;
  std::ostringstream table;
  PrintFleetTable({failed, done}, table);
  std::istringstream lines(table.str());
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_EQ(all.size(), 3u) << table.str();
  EXPECT_NE(all[1].find("exit status 3. The meter may be waiting"), std::string::npos) << all[1];
  EXPECT_EQ(all[2].rfind("0x00001A2B ", 0), 0u) << table.str();
  std::ostringstream json;
  PrintFleetJson({failed}, json);
  EXPECT_EQ(nlohmann::json::parse(json.str())[0]["message"], failed.message);
}

}  // namespace
}  // namespace cli::testing
