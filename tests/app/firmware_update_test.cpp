// The firmware update from the user screen with the programmer recorded
// instead of started: the warning window and its picture, the programmer's
// command line, the ways out before anything is sent, and the settings going
// back when the programmer cannot be started.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/capture_screen.h"
#include "meter/programmer_command.h"
#include "app/frm_calibration.h"
#include "config/message_keys.h"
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
  const auto start = meter::ProgrammerStartFor("/opt/dorvane", 305419896, "/home/me/My Firmware/app 1.64.hex");
  EXPECT_EQ(start.program, "/opt/dorvane/fwloader");
  EXPECT_EQ(start.arguments, std::vector<std::string>{
                                 "LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=/home/me/My "
                                 "Firmware/app 1.64.hex"});
  EXPECT_FALSE(meter::RefusedHexPath("/home/me/My Firmware/app 1.64.hex"));
  EXPECT_TRUE(meter::RefusedHexPath("/home/me/v1;2/app.hex"));
}

TEST_F(FirmwareUpdateTest, TheChosenFileReachesTheProgrammerInTheProgramFolder) {
  User();
  prompter.answers = {platform::Answer::Yes};
  prompter.paths = {"/data/My Firmware/app.hex"};
  Update();
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].program, (data.path() / "fwloader").string());
  EXPECT_EQ(runner.calls[0].arguments,
            std::vector<std::string>{"LANGUE=English ;device=dorvane;try_both;USBID=" +
                                     std::to_string(static_cast<std::int32_t>(kId)) +
                                     ";prg=/data/My Firmware/app.hex"});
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
    prompter.paths = {"/data/app.hex"};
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

TEST_F(FirmwareUpdateTest, AProgrammerThatCannotStartStillPutsTheSettingsBack) {
  User();
  runner.startSucceeds = false;
  prompter.answers = {platform::Answer::Yes};
  prompter.paths = {"/data/app.hex"};
  clock.pauses.clear();
  Update();
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Steps 8 to 22: the waits of the update and of its three resets in order.
  std::vector<std::chrono::milliseconds> seconds;
  for (auto pause : clock.pauses)
    if (pause >= 1000ms) seconds.push_back(pause);
  EXPECT_EQ(seconds, (std::vector<std::chrono::milliseconds>{4000ms, 1000ms, 2000ms, 3000ms, 2000ms, 2000ms,
                                                             2000ms, 3000ms}));
  // The block went out, then the factory request and a reset, then the
  // volume reset; the calibration dialog came without its question.
  const auto sent = Writes();
  const auto at = [&sent](const std::string& frame) {
    return std::find(sent.begin(), sent.end(), frame) - sent.begin();
  };
  const auto requestA = at("FF 3F 00 00 00 00 00 00 00");
  const auto requestB = at("FF 40 00 00 00 00 00 00 00");
  const auto reset = at("00 00 00 00 00 00 00 00 00 00 00 00");
  ASSERT_LT(requestB, static_cast<std::ptrdiff_t>(sent.size()));
  EXPECT_LT(requestA, requestB);
  EXPECT_LT(requestB, reset);
  EXPECT_TRUE(std::any_of(sent.begin() + reset, sent.end(),
                          [](const std::string& frame) { return frame.rfind("F1 ", 0) == 0; }));
  EXPECT_TRUE(calibrationShown);
  EXPECT_FALSE(calibrationAsks);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "00 00 00 00 00 00 00 00 00 00 00 00"), 2);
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
