// The device list against simulated meters: the lines, the pick, "Cancel",
// "View All" and the session state each way of leaving leaves.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "app/frm_connect.h"
#include "app/startup.h"
#include "tests/app/screen_fixture.h"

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

}  // namespace
