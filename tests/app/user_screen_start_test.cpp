// The user screen's start-up, its menus and the end of the program, over a
// simulated Dorvane: the maintenance switch read from config.xml, the hand-back
// of the maintenance screen's "Exit", the timer hiding the maintenance screen,
// and "Exit" or the close box closing every other window and the link.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <fstream>
#include <sstream>

#include "app/about_box.h"
#include "app/click_label.h"
#include "app/frm_calibration.h"
#include "app/frm_connect.h"
#include "app/main_screen.h"
#include "tests/app/user_screen_fixture.h"

namespace {

using app::testing::UserScreenTest;

void SetMaintenanceMode(UserScreenTest& t, bool on) {
  const auto path = t.data.path() / "config.xml";
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  std::string xml = text.str();
  const std::string off = "<Maintenance>False</Maintenance>";
  const auto at = xml.find(off);
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, off.size(), on ? "<Maintenance>True</Maintenance>" : off);
  std::ofstream(path, std::ios::binary) << xml;
}

TEST(UserScreenStart, TheMaintenanceMenuFollowsTheSwitch) {
  for (const bool on : {false, true}) {
    UserScreenTest t;
    SetMaintenanceMode(t, on);
    auto& user = t.User();
    EXPECT_EQ(user.mnumaintenance->isVisible(), on) << on;
    EXPECT_FALSE(t.session.state.OnLoad);
    EXPECT_EQ(user.UniteAffichee, t.session.state.Code_Unite_Second);
    EXPECT_EQ(user.StartDate->text().toStdString(), t.session.state.DateRazVolume);
  }
}

TEST(UserScreenStart, TheTimerHidesTheMaintenanceScreenInMaintenanceMode) {
  UserScreenTest t;
  SetMaintenanceMode(t, true);
  auto& user = t.User();
  user.mnumaintenance_Click();
  ASSERT_TRUE(t.Screen().isVisible());
  user.DynamicReading->setChecked(true);
  user.Timer_Timer();
  EXPECT_FALSE(t.Screen().isVisible());
  EXPECT_TRUE(user.Timer->isActive());
  user.DynamicReading->setChecked(false);
  EXPECT_FALSE(user.Timer->isActive());
}

TEST(UserScreenStart, MaintenanceExitWithNoMetricSelectionHandsBackMetricUnits) {
  UserScreenTest t;
  auto& user = t.User();
  ASSERT_EQ(user.LabelUnits->text(), "US units");
  auto& screen = t.Screen();
  screen.show();
  screen.ValeurCalibration[1]->setText("31.50");
  screen.ValeurHz[1]->setText("275.00");
  {
    const QSignalBlocker quiet(screen.ComboEquipementsEU);
    screen.ComboEquipementsEU->setCurrentIndex(-1);
  }
  screen.Sortir_Click();
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(user.LabelUnits->text(), "Metric units");
  // The About box describes the same table as the units label.
  const app::frmAbout about(t.session, &user);
  EXPECT_EQ(about.lblDescription->text(),
            screen.NomListeEU->text() + " " + screen.ComboTaille[0]->currentText());
  EXPECT_EQ(user.ValeurCalibration[1]->text(), "31.50");
  EXPECT_EQ(user.ValeurHz[1]->text(), "275.00");
}

// "Connect" then "Cancel" in the device list still reads, and the read
// reports the meter missing.
TEST(UserScreenStart, ConnectThenCancelStillReadsAndReportsTheMissingMeter) {
  UserScreenTest t;
  auto& user = t.User();
  ASSERT_FALSE(t.WasShown("Missing Dorvane"));
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [] {
    auto* list = qobject_cast<app::frmConnect*>(QApplication::activeModalWidget());
    if (list != nullptr && !list->loading()) list->ExitEtalonnage_Click();
  });
  answer.start();
  user.MnuConnect_Click();
  answer.stop();
  ASSERT_FALSE(t.prompter.shown.empty());
  EXPECT_EQ(t.prompter.shown.back().text, "Missing Dorvane");
  EXPECT_EQ(user.Version->text(), "1.61");  // the screen keeps what it showed
}

// "Exit" and the close box end the program the same way.
TEST(UserScreenStart, ExitAndTheCloseBoxCloseEveryOtherWindowAndTheLink) {
  for (const bool closeBox : {false, true}) {
    UserScreenTest t;
    SetMaintenanceMode(t, true);
    auto& user = t.User();
    user.show();
    user.mnumaintenance_Click();
    user.CommandCalibration_Click();
    app::frmCalibration* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* found = qobject_cast<app::frmCalibration*>(window);
      if (found && found->isVisible()) dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->DisplayWarning);
    const QPointer<app::frmCalibration> watch(dialog);
    ASSERT_TRUE(t.session.usb().UsbOpen(t.session.state.UsbId));
    if (closeBox) {
      user.close();
    } else {
      user.Sortir_Click();
    }
    EXPECT_TRUE(watch.isNull() || !watch->isVisible()) << closeBox;
    EXPECT_FALSE(t.Screen().isVisible()) << closeBox;
    EXPECT_FALSE(user.isVisible()) << closeBox;
    EXPECT_EQ(t.session.usb().writeHandle(), ardv::kClosedHandle) << closeBox;
    EXPECT_EQ(t.session.usb().readHandle(), ardv::kClosedHandle) << closeBox;
  }
}

}  // namespace
