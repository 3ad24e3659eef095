// The valve and size calibration dialog and the production report window,
// over the user screen and a simulated Dorvane.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <clocale>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/click_label.h"
#include "app/frm_calibration.h"
#include "app/frm_production.h"
#include "app/main_screen.h"
#include "app/qt_prompter.h"
#include "config/message_keys.h"
#include "meter/gestion_date.h"
#include "sim/dorvane_block.h"
#include "sim/fault.h"
#include "tests/app/user_screen_fixture.h"

namespace {

using app::testing::UserScreenTest;
namespace blk = sim::dorvane;

// Binary mode keeps each "\r\n" as it stands in the file, since the tests compare line ends too. A
// file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// In Table and ComboTaille, index 0 is the metric side and index 1 the US side. The dialog must
// open on the US side with the size that the maintenance screen already shows.
TEST(CalibrationDialog, OpensOnTheTableOfTheMeterAndRefusesWithoutASize) {
  UserScreenTest t;
  auto& user = t.User();
  // The factory block names the first US valve and size.
  app::frmCalibration dialog(t.session, user);
  EXPECT_EQ(dialog.windowTitle(), "TARNEX R310 Dorvane - Calibration");
  EXPECT_TRUE(dialog.Table[1]->isChecked());
  EXPECT_EQ(dialog.Table[0]->text(), "Metric units");
  EXPECT_EQ(dialog.ComboTaille[1]->currentIndex(), t.Screen().ComboTaille[1]->currentIndex());
  EXPECT_FALSE(dialog.ComboTaille[0]->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.ComboTaille[1]->isVisibleTo(&dialog));

  // Entry 0 of a size list means that no size is chosen. Both lists are cleared, so neither table
  // can supply one.
  dialog.ComboTaille[1]->setCurrentIndex(0);
  dialog.ComboTaille[0]->setCurrentIndex(0);
  const auto before = t.Eeprom();
  dialog.DisplayWarning = true;
  dialog.Command1_Click();
  // The missing size must be reported before the confirmation is asked, and the EEPROM must keep
  // every byte.
  EXPECT_TRUE(t.WasShown(config::keys::kSelectSize));
  EXPECT_FALSE(t.WasShown(config::keys::kConfirmCalibration));
  EXPECT_EQ(t.Eeprom(), before);
}

TEST(CalibrationDialog, OpensOnTheMetricListsWhenNoUsValveIsChosen) {
  UserScreenTest t;
  t.User();
  auto& screen = t.Screen();
  {
    // With its signals blocked the list changes its index without running the handlers connected
    // to it, so nothing else on the screen reacts. This has to happen before the dialog is built,
    // because the test checks the table it opens on.
    const QSignalBlocker quiet(screen.ComboEquipementsUS);
    screen.ComboEquipementsUS->setCurrentIndex(0);
  }
  app::frmCalibration dialog(t.session, t.User());
  EXPECT_TRUE(dialog.Table[0]->isChecked());
  EXPECT_TRUE(dialog.ComboTaille[0]->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.ComboEquipementsEU->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.ComboEquipementsUS->isVisibleTo(&dialog));
}

TEST(CalibrationDialog, ASizeChoiceRebuildsTheValveListAndMirrorsIntoTheMaintenanceScreen) {
  UserScreenTest t;
  auto& screen = t.Screen();
  app::frmCalibration dialog(t.session, t.User());
  // The shipped US table has one 6 in valve, a butterfly.
  const int size = dialog.ComboTaille[1]->findText("6");
  // findText gives -1 for a missing text and entry 0 is the empty choice, so a usable size lies
  // above 0.
  ASSERT_GT(size, 0);
  dialog.ComboTaille[1]->setCurrentIndex(size);
  // Two entries are the empty choice at index 0 and the one valve at index 1.
  ASSERT_EQ(dialog.ComboEquipementsUS->count(), 2);
  EXPECT_EQ(dialog.ComboEquipementsUS->itemText(1), "Butterfly 6 in");
  EXPECT_EQ(screen.ComboTaille[1]->currentText(), "6");

  // The choice must reach the US list of the maintenance screen and leave its metric list on the
  // empty entry, so that just one table names a valve.
  dialog.ComboEquipementsUS->setCurrentIndex(1);
  EXPECT_EQ(screen.ComboEquipementsUS->currentText(), "Butterfly 6 in");
  EXPECT_EQ(screen.ComboEquipementsEU->currentIndex(), 0);
  EXPECT_EQ(screen.MaxCalibration->text(), "1600");  // the row loaded into the frame
}

TEST(CalibrationDialog, NoToTheConfirmationWritesNothing) {
  UserScreenTest t;
  auto& user = t.User();
  app::frmCalibration dialog(t.session, user);
  dialog.DisplayWarning = true;
  const auto before = t.Eeprom();
  // The prompter is scripted: it gives this No to the question that the click raises.
  t.prompter.answers = {platform::Answer::No};
  dialog.Command1_Click();
  EXPECT_TRUE(t.WasShown(config::keys::kConfirmCalibration));
  EXPECT_TRUE(t.WasShown(config::keys::kCalibrationDuration));
  EXPECT_EQ(t.Eeprom(), before);
  // After a refusal the dialog must stay usable, so Sortir may not be left disabled.
  EXPECT_TRUE(dialog.Sortir->isEnabled());
}

TEST(CalibrationDialog, WithoutWarningWritesAtOnceAndResetsGainAndZeroAdjust) {
  UserScreenTest t;
  // The block is changed before User() is called, so that the screen's read picks up the altered
  // gain and zero adjust.
  t.ChangeEeprom([](sim::Bytes& e) {
    blk::putSingle(e, blk::kGainRatio, 1.25f);
    blk::putWord(e, blk::kZeroAdjust, 125);
  });
  auto& user = t.User();
  // Proves that the screen starts from the altered value; otherwise the "0.00" expected below
  // could have been there all along.
  ASSERT_EQ(user.ZeroAdjustOffset->text(), "2.00");
  // Made on the heap because WA_DeleteOnClose lets Qt delete the dialog when it closes, which a
  // stack object would not survive. The pointer is not used after the click, as the dialog may be
  // gone by then.
  auto* dialog = new app::frmCalibration(t.session, user);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->DisplayWarning = false;
  dialog->Command1_Click();
  EXPECT_FALSE(t.WasShown(config::keys::kConfirmCalibration));
  EXPECT_TRUE(t.WasShown(config::keys::kCalibrationDone));
  EXPECT_EQ(user.LocalCoef->text(), "1");
  EXPECT_EQ(user.ZeroAdjustOffset->text(), "0.00");
  // The screen alone would not prove a write, so the gain and the zero adjust are also read from
  // the simulated EEPROM.
  const auto e = t.Eeprom();
  EXPECT_FLOAT_EQ(blk::singleAt(e, blk::kGainRatio), 1.0f);
  EXPECT_EQ(blk::wordAt(e, blk::kZeroAdjust), 0);
  // The reset and the pause before the read.
  EXPECT_NE(std::find(t.clock.pauses.begin(), t.clock.pauses.end(), std::chrono::milliseconds(3000)),
            t.clock.pauses.end());
}

TEST(CalibrationDialog, AfterATimeOutWritesNothing) {
  UserScreenTest t;
  auto& user = t.User();
  app::frmCalibration dialog(t.session, user);
  // The silence makes the read time out. It is lifted again before the click, so the meter could
  // take a write, and only the TimeOut left in the session state can hold the dialog back.
  t.sim.service().setSilent(UserScreenTest::kId, true);
  user.LireTous();
  ASSERT_TRUE(t.session.state.TimeOut);
  t.sim.service().setSilent(UserScreenTest::kId, false);
  const auto before = t.Eeprom();
  dialog.DisplayWarning = false;
  dialog.Command1_Click();
  EXPECT_EQ(t.Eeprom(), before);
  EXPECT_FALSE(t.WasShown(config::keys::kCalibrationDone));
  EXPECT_TRUE(dialog.Sortir->isEnabled());
}

// The files under `folder`, at any depth; 0 when it does not exist.
int FilesUnder(const std::filesystem::path& folder) {
  // recursive_directory_iterator throws on a missing folder, and the backup folder may not exist
  // yet.
  if (!std::filesystem::exists(folder)) return 0;
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count;
}

// The user picks another meter whose read fails with a garbled or short
// reply, which sets no time-out: the images still hold the first meter's
// block, and the dialog must not write it onto the other meter.
TEST(CalibrationDialog, AfterAFailedReadOfAnotherMeterSendsNothingAndSaysSoOnce) {
  constexpr std::uint32_t kOther = 0x3C4D;
  // Each fault gets a fresh fixture, so messages, frames and backups of the first round cannot
  // count in the second.
  for (const auto fault : {sim::FaultKind::Garbled, sim::FaultKind::Short}) {
    SCOPED_TRACE(sim::faultKindName(fault));
    UserScreenTest t;
    t.sim.add(kOther, 13, {1, 6, 1});
    auto& user = t.User();
    // As the device list leaves it when the other meter is picked.
    t.session.state.UsbId = static_cast<std::int32_t>(kOther);
    t.session.state.TimeOut = false;
    t.sim.service().setFault(kOther, {fault, 0, -1});
    EXPECT_FALSE(user.LireTous());
    // With the faults cleared the other meter would accept a write, so an unchanged frame count
    // shows that the dialog itself held back.
    t.sim.service().clearFaults(kOther);
    // Rules out the time-out as the reason for the refusal, which the previous test covers.
    ASSERT_FALSE(t.session.state.TimeOut);

    // The counts are taken after the failed read, so its own frames and messages are left out of
    // the comparison.
    const auto framesBefore = t.sim.transfers(kOther, 'W').size();
    const auto eepromBefore = t.sim.service().memory(kOther).eeprom;
    const auto backupsBefore = FilesUnder(t.data.backups());
    const auto shownBefore = t.prompter.shown.size();
    app::frmCalibration dialog(t.session, user);
    dialog.DisplayWarning = true;
    dialog.Command1_Click();
    EXPECT_EQ(t.sim.transfers(kOther, 'W').size(), framesBefore);
    EXPECT_EQ(t.sim.service().memory(kOther).eeprom, eepromBefore);
    EXPECT_EQ(FilesUnder(t.data.backups()), backupsBefore);
    // Exactly one new message. The assertion also guarantees that back() below is that message and
    // not an older one.
    ASSERT_EQ(t.prompter.shown.size(), shownBefore + 1);
    EXPECT_EQ(t.prompter.shown.back().text, t.session.LookupMessage(config::keys::kReadBeforeWriting));
    EXPECT_FALSE(t.WasShown(config::keys::kConfirmCalibration));
  }
}

TEST(ProductionReportWindow, ProposesTheOrderFileAndAppendsASecondReport) {
  UserScreenTest t;
  t.User();
  app::frmProduction window(t.session, &t.Screen());
  window.Commande->setText("A-77");
  window.Commentaires->setPlainText("bench test\nline 2");
  const auto target = t.data.path() / "A-77.log";
  // One path for each of the two clicks on PrintReport.
  t.prompter.paths = {target.string(), target.string()};
  window.PrintReport_Click();
  ASSERT_FALSE(t.prompter.dialogs.empty());
  EXPECT_EQ(t.prompter.dialogs.back().startFolder, t.data.path().string());
  EXPECT_EQ(t.prompter.dialogs.back().defaultName, "A-77.log");
  EXPECT_EQ(t.prompter.dialogs.back().filter, "Log Files (*.LOG)|*.LOG");
  const std::string first = ReadAll(target);
  // The report opens with a blank and a line end (3 characters), 42 dashes and another line end
  // (2), 47 in all.
  EXPECT_EQ(first.substr(0, 47), " \r\n------------------------------------------\r\n");
  // The byte B0 is the degree sign in Latin-1, the report's encoding. The "\n" typed in the
  // comment box must come out as "\r\n".
  EXPECT_NE(first.find("N\xB0 de Commande A-77\r\n\r\nbench test\r\nline 2\r\n"), std::string::npos);
  EXPECT_NE(first.find("\r\nOutput Parameters\r\n\r\nUnits : USgal/min\r\n"), std::string::npos);
  EXPECT_NE(first.find("Pulse Mode on Serial Output : "), std::string::npos);
  // The point's value and its frequency share one line, joined by the arrow.
  EXPECT_NE(first.find("Low Point  : 6.00 -> 49.70Hz"), std::string::npos);
  EXPECT_EQ(first.find("Low Point  : 49.70"), std::string::npos);  // the frequency is no line of its own
  // The captions of the meter unit and of the segment gains carry their boxes' Tags.
  for (const char* line : {"\r\nLow Gain : ", "\r\nLow Offset : ", "\r\nHigh Gain : ", "\r\nHigh Offset : "})
    EXPECT_NE(first.find(line), std::string::npos) << line;
  EXPECT_LT(first.find("\r\nUnits : "), first.find("\r\nUpdate Tables : "));
  // What the maintenance screen shows after its read: the meter's identity,
  // its cut-offs and the valve chosen in its table.
  const auto& m = t.Screen();
  for (const QString& line :
       {"Version " + m.Version->text(), QString::fromUtf8("Serial N\u00b0 ") + m.NumeroSerie->text(),
        "Programming date " + m.DateProgrammation->text(), "% < " + m.CoupureBasse->text() + " hz",
        m.LabelSize->text() + "  " + m.NomListeUS->text() + "  ->  " + m.ComboTaille[1]->currentText() +
            " : " + m.ComboEquipementsUS->currentText()}) {
    ASSERT_FALSE(line.isEmpty());
    // The expected text is converted to Latin-1 to match the file; in UTF-8 the degree sign would
    // take two bytes and not be found.
    EXPECT_NE(first.find(line.toLatin1().toStdString()), std::string::npos) << line.toStdString();
  }

  // Nothing in the window changes between the clicks, so the second report is as long as the
  // first. The file must therefore begin with the first report unchanged and be exactly twice its
  // size.
  window.PrintReport_Click();
  const std::string both = ReadAll(target);
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.size(), 2 * first.size());
}

// The Qt prompter with its file dialog answered "Save" as it opened, on
// whatever it proposed, and looked at first.
class SaveAsProposed : public app::QtPrompter {
 public:
  QString folder;        // where the dialog opened
  QStringList proposed;  // the file it would save, as it stands in the dialog
  // Starts as true, so a test that expects false also fails when Run() was not reached.
  bool asksToReplace = true;

 protected:
  // Stands in for showing the dialog: it notes how the box was set up, then returns Accepted, and
  // saveFile() carries on as after a click on "Save".
  int Run(QFileDialog& box) override {
    asksToReplace = !box.testOption(QFileDialog::DontConfirmOverwrite);
    folder = box.directory().absolutePath();
    proposed = box.selectedFiles();
    return QDialog::Accepted;
  }
};

TEST(ProductionReportWindow, TheSaveDialogOpensInTheProgramFolderWithTheProposedName) {
  UserScreenTest t;
  t.User();
  app::frmProduction window(t.session, &t.Screen());
  window.Commande->setText("A-77");
  window.PrintReport_Click();  // the scripted prompter cancels, and keeps the request
  ASSERT_FALSE(t.prompter.dialogs.empty());
  // The canonical form resolves links and dots, so that the folder is compared in one spelling
  // even if the temporary path contains a link.
  const QString programFolder = QString::fromStdString(std::filesystem::canonical(t.data.path()).string());

  SaveAsProposed qt;
  // The request recorded by the scripted prompter is replayed through the Qt one, which tests the
  // real dialog with exactly what the window asked for.
  const auto chosen = qt.saveFile(t.prompter.dialogs.back());
  EXPECT_EQ(qt.folder, programFolder);
  ASSERT_EQ(qt.proposed.size(), 1);
  EXPECT_EQ(QFileInfo(qt.proposed[0]).fileName(), "A-77.log");
  EXPECT_EQ(QFileInfo(qt.proposed[0]).absolutePath(), programFolder);

  // "Save" on the proposal puts the log in the program folder.
  ASSERT_TRUE(chosen);
  // The path chosen in the Qt dialog goes back to the scripted prompter, so the second click
  // writes to the very file the user would have got.
  t.prompter.paths = {*chosen};
  window.PrintReport_Click();
  EXPECT_TRUE(std::filesystem::exists(t.data.path() / "A-77.log"));
}

TEST(ProductionReportWindow, TheSaveDialogDoesNotAskToReplaceAnExistingLog) {
  UserScreenTest t;
  t.User();
  app::frmProduction window(t.session, &t.Screen());
  window.Commande->setText("A-77");
  const auto target = t.data.path() / "A-77.log";
  { std::ofstream(target, std::ios::binary) << "earlier report\r\n"; }
  window.PrintReport_Click();  // the scripted prompter cancels, and keeps the request
  ASSERT_FALSE(t.prompter.dialogs.empty());
  // The request says that the file is appended to, and the Qt prompter must turn this into
  // DontConfirmOverwrite: a question about replacing would be wrong when the old reports stay.
  EXPECT_TRUE(t.prompter.dialogs.back().appends);
  SaveAsProposed qt;
  ASSERT_TRUE(qt.saveFile(t.prompter.dialogs.back()));
  EXPECT_FALSE(qt.asksToReplace);
}

TEST(ProductionReportWindow, TheDateLineShowsTheDateAndTheTimeWithSeconds) {
  UserScreenTest t;
  t.User();
  const meter::DateTime moment{2026, 3, 5, 14, 7, 9};
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so March 2026 becomes 126 and 2.
  local.tm_year = moment.year - 1900;
  local.tm_mon = moment.month - 1;
  local.tm_mday = moment.day;
  local.tm_hour = moment.hour;
  local.tm_min = moment.minute;
  local.tm_sec = moment.second;
  // -1 lets mktime work out whether daylight saving applies; a wrong fixed value could shift the
  // hour.
  local.tm_isdst = -1;
  t.clock.setWallTime(std::mktime(&local));
  app::frmProduction window(t.session, &t.Screen());
  const auto target = t.data.path() / "dated.log";
  t.prompter.paths = {target.string()};
  window.PrintReport_Click();
  std::istringstream lines(ReadAll(target));
  std::string line;
  // The blank line and the dashes come first, so the third line read is the date. getline drops
  // only the "\n", which is why the expected text ends in "\r".
  for (int i = 0; i < 3; ++i) std::getline(lines, line);
  // The display text of every date the program shows: the user's short date
  // and the time as HH:mm:ss.
  EXPECT_EQ(line, meter::TexteDateHeure(meter::SecondesDepuis1970(moment)) + "\r");
  EXPECT_NE(line.find(" 14:07:09"), std::string::npos) << line;
}

TEST(ProductionReportWindow, TheDateLineIsThePcsDateOnALeapYearsLastDayAndAfter2038) {
  UserScreenTest t;
  t.User();
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string locale = std::setlocale(LC_TIME, nullptr);
  std::setlocale(LC_TIME, "C");  // the short date "MM/dd/yy"
  struct Case {
    meter::DateTime moment;
    const char* line;
  };
  // The first moment is day 366 of a leap year. The second lies past 19 January 2038, where a
  // signed 32-bit count of seconds since 1970 ends.
  for (const Case& c : {Case{{2028, 12, 31, 23, 59, 59}, "12/31/28 23:59:59"},
                        Case{{2038, 6, 1, 8, 30, 0}, "06/01/38 08:30:00"}}) {
    std::tm local{};
    local.tm_year = c.moment.year - 1900;
    local.tm_mon = c.moment.month - 1;
    local.tm_mday = c.moment.day;
    local.tm_hour = c.moment.hour;
    local.tm_min = c.moment.minute;
    local.tm_sec = c.moment.second;
    local.tm_isdst = -1;
    t.clock.setWallTime(std::mktime(&local));
    app::frmProduction window(t.session, &t.Screen());
    // Each case has its own log. Reports are appended, so in a shared file the third line would
    // still be the first case's date.
    const auto target = t.data.path() / (std::to_string(c.moment.year) + ".log");
    t.prompter.paths = {target.string()};
    window.PrintReport_Click();
    std::istringstream lines(ReadAll(target));
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    EXPECT_EQ(line, std::string(c.line) + "\r");
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_TIME, locale.c_str());
}

TEST(ProductionReportWindow, AFileThatCannotBeWrittenIsReportedAndTheWindowStaysOpen) {
  UserScreenTest t;
  t.User();
  app::frmProduction window(t.session, &t.Screen());
  // Shown explicitly, because isVisible() at the end would be false for a window that was never
  // opened.
  window.show();
  // A folder where the log should be.
  const auto target = t.data.path() / "busy.log";
  // A folder cannot be opened as a file for writing, whatever rights the test runs with, so the
  // failure does not depend on permissions.
  std::filesystem::create_directory(target);
  t.prompter.paths = {target.string()};
  window.PrintReport_Click();
  EXPECT_TRUE(t.WasShown("The report could not be written"));
  EXPECT_EQ(t.prompter.shown.back().icon, platform::Icon::Critical);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_TRUE(window.isVisible());
}

TEST(ProductionReportWindow, CancelledDialogWritesNothing) {
  UserScreenTest t;
  t.User();
  app::frmProduction window(t.session, &t.Screen());
  // No path is scripted, so the prompter cancels. Without an order in Commande the proposed name
  // falls back to "report.log".
  window.PrintReport_Click();
  EXPECT_EQ(t.prompter.dialogs.back().defaultName, "report.log");
  EXPECT_FALSE(std::filesystem::exists(t.data.path() / "report.log"));
}

}  // namespace
