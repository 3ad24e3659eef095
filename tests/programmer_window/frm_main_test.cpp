// The programmer's window: it runs the sequence once when shown, shows the
// status line and the progress bar, and closes at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <sstream>

#include "fake_chip.h"
#include "hex_records.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/test_clock.h"
#include "programmer/core/startup.h"
#include "programmer/window/frm_main.h"
#include "programmer/window/qt_prompter.h"
#include "test_support.h"

namespace programmer {
namespace {

using namespace programmer::testing;

// Drives the real window with a fake chip, a scripted prompter and a test clock. The fixture
// writes a HEX file, turns a command line into settings and builds the window from them; showing
// it starts the sequence, and the finished signal tells the test that the outcome can be read. The
// cases cover a full run, a close that cancels and closes refused during erasing. The last test
// checks file filter conversion and needs no window.
int argc = 1;
char name[] = "programmer_window_tests";
char* argv[] = {name, nullptr};

class FrmMainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Widgets need a QApplication, and a process may hold just one, so it is created once and left
    // alive. It keeps references to argc and argv, which is why those are globals.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  std::unique_ptr<frmMain> Window(const std::string& commandLine) {
    auto settings = Startup(commandLine, folder.Path(), prompter);
    EXPECT_TRUE(settings);
    return std::make_unique<frmMain>(*settings, chip, prompter, clock, trace);
  }
  ProgrammerFolder folder;
  FakeChip chip;
  platform::fakes::ScriptedPrompter prompter;
  platform::fakes::TestClock clock;
  std::ostringstream trace;
};

TEST_F(FrmMainTest, RunsOnceWhenShownAndClosesAtTheEnd) {
  folder.Write("app.hex", Data(0x0200, {0x10, 0xEF, 0x00, 0xF0}) + End());
  auto window = Window("device=dorvane;try_both;usbid=9;prg=app.hex");
  EXPECT_EQ(window->windowTitle(), "Programmation");
  EXPECT_EQ(window->UsbID(), 9);
  EXPECT_TRUE(window->TryBoth());
  EXPECT_FALSE(window->OldMode());
  auto* status = window->findChild<QLabel*>("txtOpStatus");
  auto* progress = window->findChild<QProgressBar*>("ProgressBar1");
  ASSERT_TRUE(status && progress);
  // isVisibleTo asks whether the bar would show if the window did, so it works before show() and,
  // further down, after the window has closed.
  EXPECT_FALSE(progress->isVisibleTo(window.get()));
  QSignalSpy finished(window.get(), &frmMain::finished);
  window->show();
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(window->outcome(), Outcome::Completed);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(status->text(), "Leaving boot loader");
  EXPECT_TRUE(progress->isVisibleTo(window.get()));
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].text, "Programming complete.");
  // The record starts at 0x0200, so its second byte, 0xEF, lands at 0x0201.
  EXPECT_EQ(chip.flash[0x0201], 0xEF);
  // Shown again, it does not run again.
  window->show();
  QApplication::processEvents();
  EXPECT_EQ(prompter.shown.size(), 1u);
}

TEST_F(FrmMainTest, ClosingTheWindowStopsTheSequence) {
  folder.Write("app.hex", Data(0x0200, {0x10, 0xEF, 0x00, 0xF0}) + End());
  auto window = Window("device=dorvane;usbid=9;prg=app.hex");
  QSignalSpy finished(window.get(), &frmMain::finished);
  window->show();
  // The bootloader start waits two seconds of the test clock: close meanwhile.
  QTimer::singleShot(0, window.get(), [&] { window->close(); });
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(window->outcome(), Outcome::Cancelled);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_TRUE(chip.erases.empty());
  EXPECT_TRUE(chip.openHandles.empty());
}

TEST_F(FrmMainTest, TheWindowRefusesToCloseWhileErasingAndClosesAtTheEnd) {
  folder.Write("app.hex", Data(0x0200, {0x10, 0xEF, 0x00, 0xF0}) + End());
  auto window = Window("device=dorvane;usbid=9;prg=app.hex");
  QSignalSpy finished(window.get(), &frmMain::finished);
  int closes = 0;
  chip.beforePacket = [&](std::uint8_t command) {
    // The counter moves only on erase packets (command 3), so the first two try to close the
    // window and later ones pass undisturbed. Each try must yield one refusal message.
    if (command == 3 && closes++ < 2) {
      EXPECT_FALSE(window->close()) << "closed while erasing";
    }
  };
  window->show();
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(window->outcome(), Outcome::Completed);
  EXPECT_FALSE(window->isVisible());
  // One erase per 64-byte block from 0x0200 to 0x7FFF: 0x7E00 / 64 = 504. The refused closes
  // skipped none.
  EXPECT_EQ(chip.erases.size(), 504u);
  std::vector<std::string> texts;
  for (const auto& m : prompter.shown) texts.push_back(m.text);
  EXPECT_EQ(texts, (std::vector<std::string>{kCloseRefused, kCloseRefused, "Programming complete."}));
}

TEST(QtPrompterTest, FilterPairsBecomeQtFilters) {
  // Text and pattern alternate between the bars. A text that already shows its pattern is kept; a
  // bare one such as "bmp" gets the pattern in brackets.
  EXPECT_EQ(QtPrompter::QtFilter("INHEX32 Files (*.HEX)|*.HEX|All Files (*.*)|*.*").toStdString(),
            "INHEX32 Files (*.HEX);;All Files (*.*)");
  EXPECT_EQ(QtPrompter::QtFilter("bmp|*.bmp").toStdString(), "bmp (*.bmp)");
}

}  // namespace
}  // namespace programmer
