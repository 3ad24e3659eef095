// The settings-file menu of the screens against a simulated meter: a file
// saved, compared and loaded back; files that must be refused; a backup that
// cannot be written stopping a write; the log window after a sequence of
// operations from the windows.
#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/main_screen.h"
#include "app/table_dialog.h"
#include "config/message_keys.h"
#include "meter/gestion_date.h"
#include "meter/parameter_map.h"
#include "meter/settings_file.h"
#include "meter/settings_table.h"
#include "sim/dorvane_block.h"
#include "sim/fault.h"
#include "tests/app/user_screen_fixture.h"

namespace {

namespace pm = meter::pm;
using app::testing::UserScreenTest;

// Joins GoogleTest's fixture with the simulated meter and its screens. `User()` builds both
// screens on its first call and returns the same one afterwards, so a test calls it before it
// touches the EEPROM, and the start-up read then sees the factory contents. Answers and paths for
// the message boxes are scripted just before the action that asks for them.
class SettingsFileMenu : public ::testing::Test, public UserScreenTest {
 protected:
  // Finds the menu entry by its Qt object name, so the test follows the same signal path as a
  // click. An ASSERT in a helper returns from the helper alone: when the entry is missing the test
  // is marked failed but goes on with its next line.
  void Trigger(const char* action) {
    auto* found = User().findChild<QAction*>(action);
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
  }
  // The same menu exists on the maintenance screen. Searching under `Screen()` keeps the two
  // entries of the same name apart.
  void TriggerOnMaintenanceScreen(const char* action) {
    auto* found = Screen().findChild<QAction*>(action);
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
  }
  std::filesystem::path File(const char* name) const { return data.path() / name; }
  // Counts the 'W' transfers recorded for this meter. Compared before and after an action, it also
  // reveals a write that stores the bytes already there, which comparing EEPROM contents would
  // miss.
  std::size_t Sent() { return sim.transfers(kId, 'W').size(); }
  // Reads the log again at each call, so the result reflects the operations done up to then.
  std::vector<meter::OperationEntry> Log() { return session.records().log.Read(kId).entries; }
};

// One setting makes the whole round trip: saved, changed in the meter, found by the comparison,
// restored by the load. The log must then hold a finished restore with that single change and a
// backup on disk.
TEST_F(SettingsFileMenu, SaveChangeCompareShowsThatSettingAndLoadPutsItBack) {
  User();
  // Kept as an int, so `lowCutOff + 7` below is not cut to a byte. The stored value has to be 248
  // or less, since the cast in the change would wrap and the sum would not.
  const int lowCutOff = Eeprom()[pm::kLowCutOff];
  const auto file = File("meter.json");
  prompter.paths = {file.string()};
  Trigger("mnuSaveSettings");
  ASSERT_TRUE(std::filesystem::exists(file)) << ::testing::PrintToString(Shown());

  // The change goes straight into the simulated memory, past the screens. The comparison can show
  // it only by reading the meter itself, not by using the values the screens hold.
  ChangeEeprom([&](sim::Bytes& bytes) { bytes[pm::kLowCutOff] = static_cast<std::uint8_t>(lowCutOff + 7); });
  prompter.paths = {file.string()};
  Trigger("mnuCompareSettings");
  ASSERT_EQ(prompter.tables.size(), 1u) << ::testing::PrintToString(Shown());
  const auto compared = prompter.tables.back();
  EXPECT_EQ(compared.columns, (std::vector<std::string>{"Setting", "Meter", "File"}));
  ASSERT_EQ(compared.rows.size(), 1u);
  // The first cell is the setting's displayed name. Looking it up and checking its index proves
  // that the row is about the changed byte, whatever the wording of the name.
  const auto* setting = meter::FindSetting(compared.rows[0][0]);
  ASSERT_NE(setting, nullptr) << compared.rows[0][0];
  EXPECT_EQ(setting->index, pm::kLowCutOff);
  EXPECT_EQ(Eeprom()[pm::kLowCutOff], lowCutOff + 7) << "a comparison writes nothing";

  prompter.paths = {file.string()};
  prompter.answers = {platform::Answer::Yes};
  Trigger("mnuLoadSettings");
  // The prompter keeps the earlier tables, so the comparison's one and the load's one make two.
  // The load must ask its question with the same rows as the comparison gave.
  ASSERT_EQ(prompter.tables.size(), 2u);
  EXPECT_EQ(prompter.tables.back().rows, compared.rows);
  EXPECT_EQ(Eeprom()[pm::kLowCutOff], lowCutOff);
  // Read again: the screens show what the meter now holds.
  EXPECT_EQ(Screen().CoupureBasse->text(), QString::number(lowCutOff));
  const auto log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].operation, "restore");
  EXPECT_TRUE(log[0].done);
  ASSERT_EQ(log[0].changes.size(), 1u);
  EXPECT_EQ(log[0].changes[0].name, setting->name);
  EXPECT_TRUE(std::filesystem::exists(log[0].backupFile));
}

// This time the maintenance screen's menu is used, which covers its entries as well.
TEST_F(SettingsFileMenu, LoadWritesNothingWhenTheUserSaysNo) {
  User();
  const auto file = File("meter.json");
  prompter.paths = {file.string()};
  TriggerOnMaintenanceScreen("mnuSaveSettings");
  // Flipping the lowest bit gives a value different from the saved one whatever that was, so the
  // load has a difference to ask about.
  ChangeEeprom([](sim::Bytes& bytes) { bytes[pm::kLowCutOff] ^= 0x01; });
  const auto eeprom = Eeprom();
  prompter.paths = {file.string()};
  prompter.answers = {platform::Answer::No};
  TriggerOnMaintenanceScreen("mnuLoadSettings");
  // The one table is the load's question. Without this check the test would also pass if the load
  // had stopped before asking.
  EXPECT_EQ(prompter.tables.size(), 1u);
  EXPECT_EQ(Eeprom(), eeprom);
  EXPECT_TRUE(Log().empty());
}

// Builds a file that looks as if an older meter had saved it, by editing a real one. After the
// load the meter must still have its own version and serial number, and the question must have
// told the user about both.
TEST_F(SettingsFileMenu, AFileOfAnotherFirmwareGetsTheMetersDefaultsAndTheMeterKeepsItsSerialNumber) {
  User();
  const auto file = File("old.json");
  prompter.paths = {file.string()};
  Trigger("mnuSaveSettings");
  // The same settings as saved from a 1.44 meter with another serial number.
  auto snapshot = meter::ReadSettingsFile(file).snapshot;
  ASSERT_TRUE(snapshot);
  // Only the minor byte changes: 0x44 reads as 44, giving 1.44, just as the meter's own 0x61 gives
  // 1.61.
  snapshot->block[pm::kVersionMinor] = 0x44;  // the version bytes are read as hex digits
  auto old = meter::BlockOf(snapshot->block);
  old.WriteLongParams(pm::kSerialNumber, 777);
  // `WriteLongParams` changes the block to be written, `ParamsAEcrire`, while the snapshot is
  // taken from `ParamsLus`. Without this copy the file would keep the old serial number.
  old.ParamsLus = old.ParamsAEcrire;
  snapshot->block = old.ParamsLus;
  ASSERT_EQ(meter::WriteSettingsFile(file, *snapshot), "");
  // Makes sure that 777 really got into the file's block. Otherwise the check that the meter did
  // not take 777 would prove nothing.
  const auto serial = meter::BlockOf(snapshot->block).ReadLongParams(pm::kSerialNumber);
  ASSERT_EQ(serial, 777);

  prompter.paths = {file.string()};
  prompter.answers = {platform::Answer::Yes};
  Trigger("mnuLoadSettings");
  ASSERT_EQ(prompter.tables.size(), 1u) << ::testing::PrintToString(Shown());
  const auto& text = prompter.tables[0].text;
  EXPECT_NE(text.find("The file comes from firmware 1.44 and the meter runs 1.61"), std::string::npos)
      << text;
  EXPECT_NE(text.find("keeps its serial number"), std::string::npos) << text;
  sim::Bytes eeprom = Eeprom();
  meter::BlockImage image{};
  // The EEPROM and the block image may differ in size, so no more than the shorter of the two is
  // copied. Bytes of the image that are not reached stay zero.
  std::copy_n(eeprom.begin(), std::min(eeprom.size(), image.size()), image.begin());
  EXPECT_NE(meter::BlockOf(image).ReadLongParams(pm::kSerialNumber), 777);
  EXPECT_EQ(eeprom[pm::kVersionMinor], 0x61);
  ASSERT_FALSE(Log().empty());
  EXPECT_TRUE(Log()[0].done) << Log()[0].reason;
}

// One file to be refused. `name` becomes the end of the test's name, so it may hold only letters,
// digits and underscores and must be unique; `text` is written to the file as it stands.
struct RefusedFile {
  const char* name;
  const char* text;
};

// Adds the parameter to the menu fixture, so that the helpers above serve each refused file too.
class RefusedFiles : public SettingsFileMenu, public ::testing::WithParamInterface<RefusedFile> {};

// Load and compare must both refuse the file with a single warning, before a table is shown and
// before a byte is sent.
TEST_P(RefusedFiles, AreRefusedWithAMessageAndNothingGoesToTheMeter) {
  User();
  const auto file = File("file.json");
  { std::ofstream(file) << GetParam().text; }
  const auto eeprom = Eeprom();
  for (const char* action : {"mnuLoadSettings", "mnuCompareSettings"}) {
    // Emptied for each action, so the count of one below belongs to this action and not to the
    // start-up or the previous pass.
    prompter.shown.clear();
    prompter.paths = {file.string()};
    // Taken after `User()`, because the start-up has its own traffic with the meter.
    const auto sent = Sent();
    Trigger(action);
    ASSERT_EQ(prompter.shown.size(), 1u) << action;
    EXPECT_EQ(prompter.shown[0].icon, platform::Icon::Warning);
    EXPECT_NE(prompter.shown[0].text.find("Nothing was written"), std::string::npos)
        << prompter.shown[0].text;
    EXPECT_TRUE(prompter.tables.empty());
    EXPECT_EQ(Sent(), sent) << action;
  }
  EXPECT_EQ(Eeprom(), eeprom);
  EXPECT_TRUE(Log().empty());
}

// Four ways to be unusable: JSON cut off in the middle, another program's format name, the right
// format with a version number that is too high, and no content. The last argument turns `name`
// into the test's suffix, so a failure reads "/Newer" instead of "/2".
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFiles,
    ::testing::Values(RefusedFile{"NotJson", "{ \"format\": \"dorvane-settings\", "},
                      RefusedFile{"Foreign", "{\"format\": \"someone-elses\", \"format_version\": 1}"},
                      RefusedFile{"Newer", "{\"format\": \"dorvane-settings\", \"format_version\": 99}"},
                      RefusedFile{"Empty", ""}),
    [](const ::testing::TestParamInfo<RefusedFile>& c) { return std::string(c.param.name); });

// A write depends on its backup: when that fails, the meter must stay as it was, the user must be
// told why, and neither the success message nor a log entry may appear.
TEST_F(SettingsFileMenu, ABackupThatCannotBeWrittenStopsWriteParameters) {
  User();
  // A file where the backups folder should be: no backup can be made.
  std::filesystem::create_directories(session.records().backups.root().parent_path());
  { std::ofstream(session.records().backups.root()) << "in the way"; }
  const auto eeprom = Eeprom();
  prompter.shown.clear();
  // Answers the write's confirmation, so that the write gets as far as the backup and is not
  // stopped by the user.
  prompter.answers = {platform::Answer::Ok};
  User().Ecrire_Click();
  EXPECT_EQ(Eeprom(), eeprom);
  ASSERT_FALSE(prompter.shown.empty());
  const auto& said = prompter.shown.back();
  EXPECT_EQ(said.icon, platform::Icon::Warning);
  EXPECT_NE(said.text.find("backup"), std::string::npos) << said.text;
  EXPECT_NE(said.text.find("Nothing was sent"), std::string::npos) << said.text;
  EXPECT_FALSE(WasShown(session.LookupMessage(config::keys::kParametersWrited)));
  EXPECT_TRUE(Log().empty());
}

// Runs four operations from both screens, the last one failing, and reads them back from the log
// window. The order of the steps matters, since the rows are checked by position from the newest,
// at 0, to the oldest, at 3.
TEST_F(SettingsFileMenu, TheLogWindowListsTheWindowsOperationsNewestFirst) {
  User();
  prompter.answers = {platform::Answer::Ok};
  User().Ecrire_Click();
  prompter.answers = {platform::Answer::Yes};
  User().ResetVolume_Click();
  Screen().ValeurNumeroSerie->setText("4242");
  Screen().WriteSerialNumber_Click();
  // A meter gone silent in the middle of Factory Values: logged as failed.
  sim.service().setFault(kId, {sim::FaultKind::SilentAfter, 188, -1});
  Screen().Raz_Click();
  sim.service().clearFaults(kId);
  // The time-out flag stays set after a silence, even when the meter answers again. It is cleared
  // by hand here because this test does not go through the device list.
  session.state.TimeOut = false;

  Trigger("mnuOperationsLog");
  ASSERT_EQ(prompter.tables.size(), 1u);
  // The cells are checked by column: 2 is the operation, 3 its result, 5 the changes and 6 the
  // backup file.
  const auto& rows = prompter.tables.back().rows;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][2], "factory-values");
  // "failed:" has seven characters. The reason after it is left unchecked, so its wording may
  // change.
  EXPECT_EQ(rows[0][3].substr(0, 7), "failed:");
  EXPECT_EQ(rows[1][2], "serial-number");
  EXPECT_EQ(rows[1][3], "done");
  EXPECT_NE(rows[1][5].find("4242"), std::string::npos) << rows[1][5];
  EXPECT_EQ(rows[2][2], "reset-volume");
  EXPECT_EQ(rows[3][2], "write-parameters");
  for (const auto& row : rows) EXPECT_EQ(row[1], "dorvane");
  // Every change but the volume reset stands on a backup.
  EXPECT_TRUE(rows[2][6].empty());
  // Row 0 is the failed operation: its backup exists too, as it is made before anything is sent.
  for (int i : {0, 1, 3}) EXPECT_TRUE(std::filesystem::exists(rows[static_cast<std::size_t>(i)][6])) << i;
}

// No path is scripted, so each dialog is cancelled and only its start folder matters.
TEST_F(SettingsFileMenu, CompareAndLoadOpenInTheFolderWhereSaveSaves) {
  User();
  // The scripted prompter cancels every dialog and keeps what it was asked.
  Trigger("mnuSaveSettings");
  Trigger("mnuCompareSettings");
  Trigger("mnuLoadSettings");
  ASSERT_EQ(prompter.dialogs.size(), 3u);
  const auto saves = prompter.dialogs[0].startFolder;
  EXPECT_TRUE(std::filesystem::is_directory(saves)) << saves;
  EXPECT_EQ(prompter.dialogs[1].startFolder, saves);
  EXPECT_EQ(prompter.dialogs[2].startFolder, saves);
}

// A unit cell shows the name with the stored code in brackets, as in "l/s (2)". The load's
// question and the comparison must agree on it, and the log must show its times in readable form.
TEST_F(SettingsFileMenu, TheTablesShowDatesAndUnitsByNameAndTheLogToo) {
  User();
  const auto file = File("meter.json");
  prompter.paths = {file.string()};
  Trigger("mnuSaveSettings");
  ChangeEeprom([](sim::Bytes& bytes) { bytes[pm::kMeterUnit] = 2; });
  prompter.paths = {file.string()};
  Trigger("mnuCompareSettings");
  ASSERT_EQ(prompter.tables.size(), 1u) << ::testing::PrintToString(Shown());
  // The meter's side has the code 2 just put there, the file's side the 0 that was saved before
  // the change.
  std::vector<std::vector<std::string>> expected = {{"Meter Units", "l/s (2)", "USgal/min (0)"}};
  EXPECT_EQ(prompter.tables.back().rows, expected);

  prompter.paths = {file.string()};
  // "No" leaves the difference in the meter and adds nothing to the log, so the write below
  // becomes the log's first row.
  prompter.answers = {platform::Answer::No};
  Trigger("mnuLoadSettings");
  ASSERT_EQ(prompter.tables.size(), 2u) << ::testing::PrintToString(Shown());
  EXPECT_EQ(prompter.tables.back().rows, expected);

  // A write stamps the programming date: the log shows it as a date.
  prompter.answers = {platform::Answer::Ok};
  User().Ecrire_Click();
  Trigger("mnuOperationsLog");
  const auto& row = prompter.tables.back().rows.at(0);
  EXPECT_EQ(prompter.tables.back().columns.at(0), "Time");
  // A 'T' would mean that the time still has the ISO form, with that letter between date and hour.
  EXPECT_EQ(row[0].find('T'), std::string::npos) << row[0];
  EXPECT_EQ(row[5].find("meter seconds"), std::string::npos) << row[5];
  EXPECT_NE(row[5].find("Programming date: "), std::string::npos) << row[5];
}

// The comparison table as the window shows it; with DORVANE_SCREENSHOT set
// to a file name, its picture is saved there for people to look at.
TEST_F(SettingsFileMenu, TheComparisonWindowShowsTheReadableTexts) {
  User();
  const auto file = File("meter.json");
  prompter.paths = {file.string()};
  Trigger("mnuSaveSettings");
  // Changes settings of different kinds, so that units, a valve, a flow and a date each go through
  // their own formatting.
  ChangeEeprom([](sim::Bytes& bytes) {
    bytes[pm::kMeterUnit] = 2;
    bytes[pm::kCustomerUnit] = 4;
    bytes[pm::kValveIndex] = 0;
    sim::dorvane::putSingle(bytes, pm::kCalibrationMax, 3.8f);
    sim::dorvane::putLong(bytes, pm::kModificationDate, meter::SecondesDepuis1970({2026, 12, 18, 6, 5, 0}));
  });
  prompter.paths = {file.string()};
  Trigger("mnuCompareSettings");
  ASSERT_EQ(prompter.tables.size(), 1u) << ::testing::PrintToString(Shown());
  // The real window is built from the table the prompter recorded, and shown without waiting for a
  // user, so its cells can be read at once.
  app::TableDialog window(prompter.tables.back());
  window.show();
  const auto* table = window.table();
  std::vector<std::string> cells;
  for (int row = 0; row < table->rowCount(); ++row)
    for (int column = 0; column < table->columnCount(); ++column)
      cells.push_back(table->item(row, column)->text().toStdString());
  // Each flow carries the unit of its own side: the meter's 3.8 is in l/s, the file's 60 in
  // USgal/min. The texts are looked for in all the cells, so the order of rows does not matter.
  for (const char* text :
       {"l/s (2)", "USgal/min (0)", "3.8 l/s", "60 USgal/min", "m3/h (4)", "Globe 1.5 in (1)"})
    EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end())
        << text << " in " << ::testing::PrintToString(cells);
  for (const auto& cell : cells) EXPECT_EQ(cell.find("meter seconds"), std::string::npos) << cell;
  if (const char* picture = std::getenv("DORVANE_SCREENSHOT")) {
    window.resize(720, 300);
    EXPECT_TRUE(window.grab().save(QString::fromStdString(picture)));
  }
}

// `Trigger` builds the screens itself, so no `User()` is needed first.
TEST_F(SettingsFileMenu, OpenBackupsFolderMakesTheFolderAndHandsItToTheDesktop) {
  Trigger("mnuBackupsFolder");
  const auto root = session.records().backups.root();
  EXPECT_TRUE(std::filesystem::is_directory(root));
  EXPECT_EQ(prompter.foldersOpened, std::vector<std::string>{root.string()});
  // Holds because `DataFolder` sets XDG_DATA_HOME before the session is built. It shows that the
  // tests' backups stay in the scratch folder.
  EXPECT_EQ(root, data.backups());
}

}  // namespace
