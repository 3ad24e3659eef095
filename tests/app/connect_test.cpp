// The device list against simulated meters: the lines, the pick, "Cancel",
// "View All" and the session state each way of leaving leaves.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/frm_connect.h"
#include "app/startup.h"
#include "meter/unfinished_update.h"
#include "meter/update_engine.h"
#include "meter/update_journal.h"
#include "platform/meter_lock.h"
#include "sim/dorvane_block.h"
#include "tests/app/screen_fixture.h"
#include "tests/cli/cli_process.h"

namespace {

constexpr std::int32_t kMeter = 0x1A2B;
constexpr std::int32_t kSilent = 0x2C3D;

class DeviceListWindow : public ::testing::Test, public app::testing::ScreenTest {
 protected:
  DeviceListWindow() {
    sim.add(kMeter, 13, {1, 6, 1});
    sim.add(kSilent, 13, {1, 5, 2});
    sim.service().setSilent(kSilent, true);
  }
  QStringList Lines() const {
    QStringList lines;
    for (int i = 0; i < window.Listeeline->count(); ++i) lines << window.Listeeline->item(i)->text();
    return lines;
  }
  app::frmConnect window{session};
};

TEST_F(DeviceListWindow, ListsTheMeterThatAnswersAndLeavesTheLastProbedId) {
  window.Load();
  EXPECT_EQ(Lines(), QStringList{"Dorvane (13) 1.61"});
  EXPECT_EQ(session.state.UsbId, kSilent);  // no previous id: the last one probed
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(window.windowTitle(), "Halyx");
  EXPECT_FALSE(window.ViewAll->isChecked());
}

TEST_F(DeviceListWindow, APreviousPickIsSelectedAgainWithoutClosingTheWindow) {
  session.state.UsbId = kMeter;
  window.show();
  window.Load();
  EXPECT_EQ(window.Listeeline->currentRow(), 0);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(session.state.UsbId, kMeter);
  EXPECT_FALSE(session.state.connected);
}

TEST_F(DeviceListWindow, ClickingALinePicksTheMeter) {
  session.state.TimeOut = true;
  window.show();
  window.Load();
  QListWidgetItem* line = window.Listeeline->item(0);
  QTest::mouseClick(window.Listeeline->viewport(), Qt::LeftButton, {},
                    window.Listeeline->visualItemRect(line).center());
  EXPECT_EQ(session.state.UsbId, kMeter);
  EXPECT_TRUE(session.state.connected);
  EXPECT_FALSE(session.state.TimeOut);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

// A click on a meter's tick box marks it for "Update Firmware..." and picks
// nothing; the next click on the line picks it as before.
TEST_F(DeviceListWindow, ClickingATickMarksTheMeterAndPicksNothing) {
  window.show();
  window.Load();
  QListWidgetItem* line = window.Listeeline->item(0);
  ASSERT_TRUE(line->flags() & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(window.UpdateFirmware->isEnabled());
  QStyleOptionViewItem box;
  box.initFrom(window.Listeeline);
  box.rect = window.Listeeline->visualItemRect(line);
  box.features = QStyleOptionViewItem::HasCheckIndicator;
  const QRect tick = window.Listeeline->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box,
                                                                window.Listeeline);
  QTest::mouseClick(window.Listeeline->viewport(), Qt::LeftButton, {}, tick.center());
  EXPECT_EQ(line->checkState(), Qt::Checked);
  EXPECT_TRUE(window.UpdateFirmware->isEnabled());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(session.state.connected);
  QCoreApplication::processEvents();
  QTest::mouseClick(window.Listeeline->viewport(), Qt::LeftButton, {},
                    window.Listeeline->visualItemRect(line).center());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(session.state.UsbId, kMeter);
}

// One owner per meter: the meter picked in the list is this program's until
// another is picked, and a dorvane-cli started meanwhile leaves it alone.
TEST_F(DeviceListWindow, APickedMeterIsOwnedAndACommandLineRestoreOfItSendsNothing) {
  const auto file = data.path() / "settings.json";
  {
    cli::testing::CliProcess save(data.path(), {"save", "--id", "0x1A2B", file.string()});
    ASSERT_EQ(save.Wait(), 0) << save.err();
  }
  window.show();
  window.Load();
  QTest::mouseClick(window.Listeeline->viewport(), Qt::LeftButton, {},
                    window.Listeeline->visualItemRect(window.Listeeline->item(0)).center());
  ASSERT_TRUE(session.state.connected);
  ASSERT_TRUE(session.HoldsMeter(kMeter));

  const auto framesBefore = sim.transfers(kMeter, 'W').size();
  const auto eeprom = sim.service().memory(kMeter).eeprom;
  cli::testing::CliProcess restore(data.path(), {"restore", "--id", "0x1A2B", file.string(), "--yes"});
  EXPECT_EQ(restore.Wait(), 5);
  EXPECT_NE(restore.err().find("the meter 0x00001A2B is in use by dorvane (process " +
                               std::to_string(getpid()) + "); nothing was sent to it"),
            std::string::npos)
      << restore.err();
  EXPECT_EQ(sim.transfers(kMeter, 'W').size(), framesBefore) << "a request reached the meter";
  EXPECT_EQ(sim.service().memory(kMeter).eeprom, eeprom);
  EXPECT_FALSE(std::filesystem::exists(data.backups()));
}

TEST_F(DeviceListWindow, AMeterThatAnotherProgramHoldsIsShownInUseAndNotPicked) {
  cli::testing::CliProcess monitor(data.path(), {"monitor", "--id", "0x1A2B", "--interval", "0.2"});
  bool held = false;
  for (int i = 0; i < 200 && !held; ++i) {
    const auto holder = platform::MeterInUse(kMeter);
    held = holder && holder->processId == monitor.pid();
    if (!held) QTest::qWait(50);
  }
  ASSERT_TRUE(held) << monitor.err();
  window.show();
  window.Load();
  const QString inUse =
      "Dorvane 00001A2B \u2014 in use by dorvane-cli (process " + QString::number(monitor.pid()) + ")";
  ASSERT_EQ(Lines(), QStringList{inUse});
  // The long line shows whole, without scrolling sideways.
  EXPECT_GE(window.Listeeline->viewport()->width(), window.Listeeline->sizeHintForColumn(0));
  const auto shownBefore = prompter.shown.size();
  QTest::mouseClick(window.Listeeline->viewport(), Qt::LeftButton, {},
                    window.Listeeline->visualItemRect(window.Listeeline->item(0)).center());
  ASSERT_EQ(prompter.shown.size(), shownBefore + 1);
  EXPECT_NE(prompter.shown.back().text.find("in use by dorvane-cli (process " +
                                            std::to_string(monitor.pid()) + ")"),
            std::string::npos)
      << prompter.shown.back().text;
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(session.state.connected);
  EXPECT_FALSE(session.HoldsMeter(kMeter));
  // The monitor's reads go on; no write reached the meter.
  for (const auto& frame : sim.transfers(kMeter, 'W')) EXPECT_NE(frame.rfind("FF ", 0), 0u) << frame;

  // Killed with -9, the holder lets the meter go: the list shows it again.
  monitor.Kill();
  window.ViewAll->click();
  EXPECT_EQ(Lines(), QStringList{"Dorvane (13) 1.61"});
}

TEST_F(DeviceListWindow, ViewAllRebuildsTheSameLines) {
  window.Load();
  const QStringList first = Lines();
  window.ViewAll->click();
  EXPECT_EQ(Lines(), first);
  window.ViewAll->click();
  EXPECT_EQ(Lines(), first);
}

TEST_F(DeviceListWindow, CancelLeavesTimeOutSoTheNextReadIsSilent) {
  session.state.UsbId = kMeter;
  window.show();
  window.Load();
  window.ExitEtalonnage->click();
  EXPECT_TRUE(session.state.TimeOut);
  EXPECT_FALSE(session.state.connected);
  EXPECT_EQ(session.state.UsbId, kMeter);
  const auto readsBefore = sim.transfers(kMeter, 'R').size();
  const auto reply = session.usb().Exchange({0xFE, 0, 0, 0, 0, 0, 0, 0, 0}, 2, "Missing Dorvane");
  EXPECT_EQ(reply, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(sim.transfers(kMeter, 'R').size(), readsBefore);  // no answer was waited for
  EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(DeviceListWindow, TheCloseBoxKeepsWhatTheScanLeft) {
  sim.service().unplug(kMeter);
  window.show();
  window.Load();
  window.close();
  EXPECT_TRUE(session.state.TimeOut);  // the silent meter was probed last
  EXPECT_EQ(session.state.UsbId, kSilent);
  EXPECT_FALSE(session.state.connected);
}

// Answers the modal device list, once its lines are there, with `answer`.
class DeviceListAnswer {
 public:
  explicit DeviceListAnswer(std::function<void(app::frmConnect&)> answer) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
      auto* list = qobject_cast<app::frmConnect*>(QApplication::activeModalWidget());
      if (list == nullptr) return;
      if (++ticks_ > 1000) list->reject();  // no line ever came: end the test, not the run
      if (list->loading() || list->Listeeline->count() == 0) return;
      answer(*list);
    });
    timer_.start();
  }

 private:
  QTimer timer_;
  int ticks_ = 0;
};

// Start-up without a user screen: the maintenance screen is shown, the device
// list opens over it, and the meter picked there is read.
TEST_F(DeviceListWindow, StartUpShowsTheListAndReadsThePickedMeter) {
  app::MainScreen screen(session);
  {
    DeviceListAnswer pick([](app::frmConnect& list) {
      list.Listeeline->setCurrentRow(0);
      list.Listeeline_Click();
    });
    app::RunStartup(session, screen, {});
  }
  EXPECT_TRUE(screen.isVisible());
  EXPECT_FALSE(session.state.OnLoad);
  EXPECT_EQ(session.state.UsbId, kMeter);
  EXPECT_TRUE(session.state.connected);
  EXPECT_EQ(screen.Version->text(), "1.61");
  EXPECT_FALSE(screen.Text1[6]->text().isEmpty());  // the live values were read too
  EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(DeviceListWindow, ConnectOnTheMaintenanceScreenThenCancelReadsNothing) {
  session.state.UsbId = kMeter;
  app::MainScreen& screen = Screen();
  {
    DeviceListAnswer cancel([](app::frmConnect& list) { list.ExitEtalonnage->click(); });
    screen.MnuConnect_Click();
  }
  EXPECT_TRUE(session.state.TimeOut);
  EXPECT_FALSE(session.state.connected);
  for (const auto& frame : sim.transfers(kMeter, 'W')) EXPECT_EQ(frame.substr(0, 3), "F0 ") << frame;
  EXPECT_TRUE(prompter.shown.empty());
}

// A meter whose last update did not finish is marked in the list and its pick
// offers to finish it. Declined, the pick connects as before; a journal that
// cannot be followed (its backup gone) is said and nothing is written, and
// the list stays open.
TEST_F(DeviceListWindow, AnUnfinishedUpdateIsOfferedAndAJournalThatCannotBeFollowedSendsNothing) {
  meter::UpdateJournal journal;
  journal.uniqueId = kMeter;
  journal.serialNumber =
      sim::dorvane::longAt(sim.service().memory(kMeter).eeprom, sim::dorvane::kSerialNumber);
  journal.hexFile = data.HexFile();
  journal.hexSha256 = meter::FileSha256(journal.hexFile).value_or("");
  journal.backup = data.path() / "gone.json";
  journal.step = meter::UpdateStep::Defaults;
  const auto file = meter::JournalFileOf(session.records(), kMeter);
  ASSERT_EQ(meter::WriteJournal(file, journal), "");
  const struct {
    const char* name;
    platform::Answer answer;
    bool accepted;
    const char* said;  // the message after the question; empty: none
  } cases[] = {
      {"declined", platform::Answer::No, true, ""},
      {"its backup gone", platform::Answer::Yes, false, "its backup "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::frmConnect list(session);
    list.show();
    list.Load();
    ASSERT_EQ(list.Listeeline->count(), 1);
    EXPECT_EQ(list.Listeeline->item(0)->text(),
              QString::fromUtf8("Dorvane (13) 1.61 \u2014 last update did not finish"));
    prompter.shown.clear();
    prompter.answers = {c.answer};
    const auto writes = sim.transfers(kMeter, 'W');
    list.Listeeline->setCurrentRow(0);
    list.Listeeline_Click();
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown[0].buttons, platform::Buttons::YesNo);
    EXPECT_NE(prompter.shown[0].text.find("did not finish"), std::string::npos) << prompter.shown[0].text;
    EXPECT_EQ(list.isVisible(), !c.accepted);
    if (*c.said != 0) {
      ASSERT_EQ(prompter.shown.size(), 2u);
      EXPECT_NE(prompter.shown[1].text.find(c.said), std::string::npos) << prompter.shown[1].text;
      EXPECT_NE(prompter.shown[1].text.find("Nothing was sent to the meter."), std::string::npos);
    } else {
      EXPECT_EQ(prompter.shown.size(), 1u);
    }
    // Only reads: no EEPROM write (FF), no reset (00), no volume reset.
    const auto sent = sim.transfers(kMeter, 'W');
    for (auto i = writes.size(); i < sent.size(); ++i) EXPECT_EQ(sent[i].substr(0, 3), "FE ") << sent[i];
    EXPECT_FALSE(meter::UnfinishedUpdate(file) == std::nullopt) << "the journal is left as it was";
  }
}

}  // namespace
