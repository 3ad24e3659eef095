// The firmware update from the user screen with the programmer recorded
// instead of started: the warning window and its picture, the programmer's
// command line, the ways out before anything is sent, and the settings going
// back when the programmer cannot be started.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>

#include "app/capture_screen.h"
#include "app/frm_calibration.h"
#include "app/update_comparison.h"
#include "config/message_keys.h"
#include "meter/operations_log.h"
#include "meter/programmer_command.h"
#include "sim/dorvane_block.h"
#include "sim/fault.h"
#include "tests/app/user_screen_fixture.h"

namespace {

using app::testing::UserScreenTest;
using namespace std::chrono_literals;
namespace blk = sim::dorvane;

// Acts on the first modal window of type W as soon as it is open. The watch
// ends with `owner` at the latest.
template <typename W>
void WhenModal(QObject& owner, const std::function<void(W&)>& act) {
  auto* poll = new QTimer(&owner);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(*window);
    }
  });
  poll->start(5);
}

class FirmwareUpdateTest : public ::testing::Test, public UserScreenTest {
 public:
  FirmwareUpdateTest() : UserScreenTest({1, 4, 4}) {}

  // Presses "Update" in the warning window; the calibration dialog, when it
  // comes, is left with "Exit" after noting whether it would ask.
  void Update() {
    app::CaptureScreen window(session, User());
    WhenModal<app::frmCalibration>(watches_, [this](app::frmCalibration& dialog) {
      calibrationShown = true;
      calibrationAsks = dialog.DisplayWarning;
      dialog.Sortir->click();
    });
    window.CommandUpdate->click();
  }

  std::vector<std::string> Writes() const { return sim.transfers(kId, 'W'); }

  bool calibrationShown = false;
  bool calibrationAsks = true;

 private:
  QObject watches_;
};

TEST(ProgrammerCommandLine, IsTheOneTextOfTheWindowsProgram) {
  EXPECT_EQ(
      meter::WindowsCommandLine("C:\\Tool", 305419896, "C:\\Fw\\app.hex"),
      "C:\\Tool\\fwloader.exe LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=C:\\Fw\\app.hex");
  // A unique id with its top bit set goes out as the session holds it, signed.
  EXPECT_EQ(meter::ProgrammerOptions(static_cast<std::int32_t>(0x80000009u), "a.hex"),
            "LANGUE=English ;device=dorvane;try_both;USBID=-2147483639;prg=a.hex");
}

TEST(ProgrammerCommandLine, OnLinuxTheOptionsAreOneArgumentAndAPathKeepsItsBlanks) {
  const auto start =
      meter::ProgrammerStartFor("/opt/dorvane", 305419896, "/home/me/My Firmware/app 1.64.hex");
  EXPECT_EQ(start.program, "/opt/dorvane/fwloader");
  EXPECT_EQ(start.arguments, std::vector<std::string>{
                                 "LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=/home/me/My "
                                 "Firmware/app 1.64.hex"});
  EXPECT_FALSE(meter::RefusedHexPath("/home/me/My Firmware/app 1.64.hex"));
  EXPECT_TRUE(meter::RefusedHexPath("/home/me/v1;2/app.hex"));
}

TEST(ProgrammerCommandLine, LanguageIsTheChosenOneUnlessItCouldPassForAnotherOption) {
  const struct {
    const char* chosen;
    const char* sent;
  } cases[] = {
      {"French", "French"},
      {"Portugues do Brasil", "Portugues do Brasil"},
      {"French;device=k-rec", "English"},  // would add an option
      {"x=y", "English"},
      {"", "English"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(meter::ProgrammerOptions(7, "a.hex", c.chosen),
              std::string("LANGUE=") + c.sent + " ;device=dorvane;try_both;USBID=7;prg=a.hex");
  }
}

TEST_F(FirmwareUpdateTest, TheChosenFileReachesTheProgrammerInTheProgramFolder) {
  User();
  prompter.answers = {platform::Answer::Yes};
  const std::string hex = data.HexFile("My Firmware/app.hex");
  prompter.paths = {hex};
  Update();
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].program, (data.path() / "fwloader").string());
  EXPECT_EQ(runner.calls[0].arguments,
            std::vector<std::string>{"LANGUE=English ;device=dorvane;try_both;USBID=" +
                                     std::to_string(static_cast<std::int32_t>(kId)) + ";prg=" + hex});
  // The question, its two looked-up lines, the dialog.
  ASSERT_FALSE(prompter.shown.empty());
  const auto& question = prompter.shown[0];
  EXPECT_EQ(question.text,
            "Etes vous sur de vouloir changer la version actuelle ? \r\n\r\n"
            "The update process may take up to 30 seconds !  ");
  EXPECT_EQ(question.caption, "Dorvane");
  EXPECT_EQ(question.icon, platform::Icon::Question);
  EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
  ASSERT_EQ(prompter.dialogs.size(), 1u);
  EXPECT_EQ(prompter.dialogs[0].caption, "Ouvrir Fichier HEX");
  EXPECT_EQ(prompter.dialogs[0].filter, "INHEX32 Files (*.HEX)|*.HEX");
}

TEST_F(FirmwareUpdateTest, EndingBeforeTheProgrammerLeavesMeterScreensAndPointerAsTheyWere) {
  struct Case {
    const char* name;
    std::deque<platform::Answer> answers;
    std::deque<std::optional<std::string>> paths;
    bool refused;
  };
  const Case cases[] = {
      {"No to the question", {platform::Answer::No}, {}, false},
      {"the question closed", {platform::Answer::Cancel}, {}, false},
      {"the file dialog cancelled", {platform::Answer::Yes}, {std::nullopt}, false},
      {"a path the programmer would cut", {platform::Answer::Yes}, {"/data/v1;2/app.hex"}, true},
  };
  auto& user = User();
  const auto eeprom = Eeprom();
  const auto writes = Writes().size();
  const QString version = user.Version->text();
  const QString minimum = user.MinCalibration->text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.shown.clear();
    prompter.answers = c.answers;
    prompter.paths = c.paths;
    Update();
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(Writes().size(), writes);
    EXPECT_EQ(Eeprom(), eeprom);
    EXPECT_EQ(user.Version->text(), version);
    EXPECT_EQ(user.MinCalibration->text(), minimum);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(calibrationShown);
    EXPECT_EQ(WasShown(meter::kPathWithSemicolon), c.refused);
  }
}

// The settings written back after the programmer are the ones this read
// finds: without them the programmer must not run.
TEST_F(FirmwareUpdateTest, AFailedFirstReadStartsNoProgrammerAndSaysWhy) {
  struct Case {
    const char* name;
    sim::Fault fault;
  };
  const Case cases[] = {
      {"silent from the start", {sim::FaultKind::SilentAfter, 0, -1}},
      {"silent in the middle of the read", {sim::FaultKind::SilentAfter, 90, -1}},
      {"garbled at the end of the read", {sim::FaultKind::Garbled, 186, -1}},
  };
  User();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.state.TimeOut = false;
    sim.service().setFault(kId, c.fault);
    const auto writes = Writes().size();
    prompter.shown.clear();
    prompter.answers = {platform::Answer::Yes};
    prompter.paths = {data.HexFile()};
    Update();
    EXPECT_TRUE(runner.calls.empty());
    // The question, then one message.
    ASSERT_EQ(prompter.shown.size(), 2u);
    const std::string said = prompter.shown[1].text;
    EXPECT_NE(said.find(config::keys::kUpdateNotStarted), std::string::npos) << said;
    EXPECT_EQ(prompter.shown[1].icon, platform::Icon::Warning);
    for (auto i = writes; i < Writes().size(); ++i) EXPECT_EQ(Writes()[i].substr(0, 2), "FE") << Writes()[i];
    EXPECT_LE(Writes().size() - writes, static_cast<std::size_t>(c.fault.afterFrames) + 1);
    EXPECT_FALSE(calibrationShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    sim.service().clearFaults(kId);
  }
}

// Step 4 reads as "Read Parameters" does: a failure stops the dynamic
// reading, so that no tick says it again.
TEST_F(FirmwareUpdateTest, AFailedFirstReadStopsTheDynamicReading) {
  auto& user = User();
  user.DynamicReading->setChecked(true);
  ASSERT_TRUE(user.Timer->isActive());
  sim.service().setFault(kId, {sim::FaultKind::SilentAfter, 0, -1});
  prompter.answers = {platform::Answer::Yes};
  prompter.paths = {"/data/app.hex"};
  Update();
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_FALSE(user.DynamicReading->isChecked());
  EXPECT_FALSE(user.Timer->isActive());
  sim.service().clearFaults(kId);
}

// The meter may sit in its boot loader, half programmed: writing settings
// into it is pointless, and the factory request would wipe a sound one.
TEST_F(FirmwareUpdateTest, AProgrammerThatDidNotFinishStopsTheUpdateBeforeAnySettingIsWritten) {
  struct Case {
    const char* name;
    bool starts;
    int exitCode;
    const char* said;
  };
  const Case cases[] = {
      {"not started", false, 0, "fwloader could not be started."},
      {"a failure's exit status", true, 1, "fwloader ended with exit status 1."},
  };
  User();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runner.calls.clear();
    // Each attempt a new update: the journal the last one left unfinished is
    // put aside, so that it is not offered to be finished.
    std::filesystem::remove_all(data.operationsLog().parent_path() / "updates");
    runner.startSucceeds = c.starts;
    runner.exitCode = c.exitCode;
    const auto eeprom = Eeprom();
    std::size_t writesAtStart = 0;
    runner.onRun = [&](const auto&) { writesAtStart = Writes().size(); };
    prompter.shown.clear();
    prompter.answers = {platform::Answer::Yes};
    prompter.paths = {data.HexFile()};
    Update();
    ASSERT_EQ(runner.calls.size(), 1u);
    if (c.starts) {
      const auto sent = Writes();
      EXPECT_EQ(sent.size(), writesAtStart) << "sent after the programmer: " << sent.back();
    }
    EXPECT_EQ(Eeprom(), eeprom);
    // The question, then one message saying what happened and how to recover.
    ASSERT_EQ(prompter.shown.size(), 2u);
    const std::string said = prompter.shown[1].text;
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    EXPECT_NE(said.find(config::keys::kProgrammerFailed), std::string::npos) << said;
    EXPECT_EQ(prompter.shown[1].icon, platform::Icon::Warning);
    EXPECT_FALSE(calibrationShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // Each attempt was backed up first and logged as failed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.backups() / "00001A2B"),
                          std::filesystem::directory_iterator{}),
            2);
  const auto log = meter::OperationsLog(data.operationsLog()).Read(kId);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].operation, meter::operation::kUpdate);
  EXPECT_FALSE(log.entries[0].done);
  EXPECT_NE(log.entries[0].reason.find("exit status 1"), std::string::npos) << log.entries[0].reason;
}

TEST_F(FirmwareUpdateTest, ABackupThatCannotBeSavedStartsNoProgrammer) {
  User();
  std::filesystem::create_directories(data.backups().parent_path());
  std::ofstream(data.backups()) << "a file where the backups' folder should be";
  const auto eeprom = Eeprom();
  const auto writes = Writes().size();
  prompter.answers = {platform::Answer::Yes};
  prompter.paths = {data.HexFile()};
  Update();
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_TRUE(WasShown(config::keys::kBackupNotSaved));
  EXPECT_EQ(Eeprom(), eeprom);
  // Only the read: no EEPROM write (FF), no reset (00).
  for (auto i = writes; i < Writes().size(); ++i) {
    EXPECT_NE(Writes()[i].substr(0, 3), "FF ") << Writes()[i];
    EXPECT_NE(Writes()[i].substr(0, 3), "00 ") << Writes()[i];
  }
  EXPECT_FALSE(calibrationShown);
}

// The write-back after the programmer, with a meter that misbehaves from a
// given frame on: one warning, no valve dialog, nothing after the fault.
TEST_F(FirmwareUpdateTest, AWriteBackThatFailsStopsThereAndSaysSo) {
  struct Case {
    const char* where;
    int after;  // frames of the write-back before the fault
  };
  const Case places[] = {{"first byte", 0},
                         {"middle of the block", 92},
                         {"read-back", 185 + 90},
                         {"factory request", 185 + 183},
                         {"volume reset", 185 + 183 + 3}};
  User();
  for (auto kind : {sim::FaultKind::SilentAfter, sim::FaultKind::UnplugAfter, sim::FaultKind::Garbled}) {
    for (const Case& c : places) {
      SCOPED_TRACE(std::string(sim::faultKindName(kind)) + " at the " + c.where);
      std::size_t before = 0;
      runner.onRun = [&](const auto&) {
        before = Writes().size();
        sim.service().setFault(kId, {kind, c.after, -1});
      };
      prompter.shown.clear();
      prompter.answers = {platform::Answer::Yes};
      prompter.paths = {data.HexFile()};
      calibrationShown = false;
      // Each case a new update: the journal the last one left unfinished is
      // put aside, so that it is not offered to be finished.
      std::filesystem::remove_all(data.operationsLog().parent_path() / "updates");
      Update();
      std::vector<std::string> warnings;
      for (const auto& shown : prompter.shown) {
        if (shown.icon == platform::Icon::Warning) warnings.push_back(shown.text);
      }
      EXPECT_EQ(warnings.size(), 1u) << ::testing::PrintToString(Shown());
      EXPECT_EQ(Writes().size() - before, static_cast<std::size_t>(c.after) + 1);
      EXPECT_FALSE(calibrationShown);
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      if (sim.service().state(kId) == sim::DeviceState::Unplugged) sim.service().plug(kId);
      sim.service().clearFaults(kId);
      session.state.TimeOut = false;
    }
  }
  runner.onRun = nullptr;
}

// The programmer "succeeds" without touching the meter; the update's own
// factory request then gives the simulated meter its factory block, so the
// comparison finds the settings the technician had, and the restore puts
// them back.
TEST_F(FirmwareUpdateTest, TheMeterIsComparedWithTheBackupAndTheBackupRestored) {
  ChangeEeprom([](sim::Bytes& e) {
    blk::putWord(e, blk::kCutOffFrequency, 321);
    blk::putSingle(e, blk::kLowGain, 2.5f);
  });
  User();
  std::vector<std::string> rows;
  QObject watch;
  WhenModal<app::UpdateComparison>(watch, [&](app::UpdateComparison& table) {
    for (int row = 0; row < table.Differences->rowCount(); ++row)
      rows.push_back(table.Differences->item(row, 0)->text().toStdString());
    table.RestoreBackup->click();
  });
  prompter.answers = {platform::Answer::Yes};
  prompter.paths = {data.HexFile()};
  clock.pauses.clear();
  Update();
  ASSERT_EQ(runner.calls.size(), 1u);
  // Steps 8 to 22: the waits of the update and of its four resets in order
  // (the restore ends with the reset at which the firmware takes the
  // settings written back).
  std::vector<std::chrono::milliseconds> seconds;
  for (auto pause : clock.pauses)
    if (pause >= 1000ms) seconds.push_back(pause);
  EXPECT_EQ(seconds, (std::vector<std::chrono::milliseconds>{4000ms, 1000ms, 2000ms, 3000ms, 2000ms, 2000ms,
                                                             2000ms, 2000ms, 3000ms}));
  // The factory request went out and reset the settings; the table named them.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Cut Off Frequency (hz)"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Low Gain"), rows.end());
  for (const char* leftOut : {"Programming date", "Start Date/Time", "Version"})
    EXPECT_EQ(std::find(rows.begin(), rows.end(), leftOut), rows.end()) << leftOut;
  // After the restore the meter holds its settings again, and was told no
  // second factory request.
  const auto after = Eeprom();
  EXPECT_EQ(blk::wordAt(after, blk::kCutOffFrequency), 321);
  EXPECT_FLOAT_EQ(blk::singleAt(after, blk::kLowGain), 2.5f);
  EXPECT_NE(after[blk::kFactoryMarkA], 0);
  EXPECT_NE(blk::longAt(after, blk::kModificationDate), blk::kFactoryDate)
      << "the restore stamps the programming date";
  EXPECT_TRUE(WasShown(config::keys::kSettingsRestored));
  EXPECT_TRUE(WasShown("Cut Off Frequency (hz): "));
  EXPECT_TRUE(calibrationShown);
  EXPECT_FALSE(calibrationAsks);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The journal's file turns into a folder while fwloader runs (a disk gone
// wrong): the update goes on to its end, since stopping would leave the meter
// worse off, and the window says that the journal could not be kept.
TEST_F(FirmwareUpdateTest, AJournalThatCannotBeWrittenDuringTheUpdateIsSaid) {
  User();
  const auto journal = data.operationsLog().parent_path() / "updates" / "00001A2B.json";
  runner.onRun = [&](const auto&) {
    std::filesystem::remove(journal);
    std::filesystem::create_directories(journal / "in the way");
  };
  QObject watch;
  WhenModal<app::UpdateComparison>(watch, [](app::UpdateComparison& table) { table.RestoreBackup->click(); });
  prompter.answers = {platform::Answer::Yes};
  prompter.paths = {data.HexFile()};
  Update();
  runner.onRun = nullptr;
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_TRUE(WasShown("The update's journal could not be written: cannot write " + journal.string()))
      << ::testing::PrintToString(Shown());
  EXPECT_TRUE(WasShown("The settings from before the update are in the backup "));
  EXPECT_TRUE(calibrationShown) << "the update went on to its end";
  EXPECT_NE(Eeprom()[blk::kFactoryMarkA], 0);
}

TEST_F(FirmwareUpdateTest, TheMenuOpensTheWarningWithThePictureOfTheWholeUserScreen) {
  auto& user = User();
  user.resize(640, 480);
  const QSize size = user.frameGeometry().size();
  bool opened = false;
  QObject watch;
  WhenModal<app::CaptureScreen>(watch, [&](app::CaptureScreen& window) {
    opened = true;
    EXPECT_EQ(window.windowTitle(), "Update Warning");
    EXPECT_EQ(window.Picture1->pixmap().size(), size);
    EXPECT_EQ(window.Picture1->size(), size);
    window.Sortir->click();
  });
  ASSERT_TRUE(user.nmuBootLoad->isEnabled());
  user.nmuBootLoad->trigger();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(runner.calls.empty());
}

TEST_F(FirmwareUpdateTest, ThePictureIsSavedAsABmpFileOrNotAtAll) {
  app::CaptureScreen window(session, User());
  const QSize size = window.Picture1->pixmap().size();
  // A name without an extension takes ".bmp".
  prompter.paths = {(data.path() / "before update").string()};
  window.Command1->click();
  ASSERT_EQ(prompter.dialogs.size(), 1u);
  EXPECT_EQ(prompter.dialogs[0].filter, "bmp (*.bmp)|*.bmp");
  EXPECT_EQ(prompter.dialogs[0].startFolder, data.path().string());
  EXPECT_EQ(prompter.dialogs[0].defaultName, "");
  const QImage saved(QString::fromStdString((data.path() / "before update.bmp").string()), "BMP");
  EXPECT_EQ(saved.size(), size);
  EXPECT_TRUE(prompter.shown.empty());

  // Cancelled: nothing. A folder that does not exist: a message and no file.
  prompter.paths = {std::nullopt, (data.path() / "missing" / "shot.bmp").string()};
  window.Command1->click();
  EXPECT_TRUE(prompter.shown.empty());
  window.Command1->click();
  EXPECT_TRUE(WasShown(app::kPictureNotSaved));
  EXPECT_FALSE(std::filesystem::exists(data.path() / "missing"));
}

}  // namespace
