// Every window path that changes the meter, against a meter that misbehaves
// at the start, in the middle and at the end of the path: one warning, never
// the path's success message, nothing sent after the request that went wrong,
// and the screens able to read the meter once it answers again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/frm_calibration.h"
#include "app/main_screen.h"
#include "config/message_keys.h"
#include "meter/parameter_map.h"
#include "sim/dorvane_block.h"
#include "sim/fault.h"
#include "tests/app/user_screen_fixture.h"

namespace {

using app::testing::UserScreenTest;
using sim::FaultKind;
namespace pm = meter::pm;

// Frames of the operations the paths are made of.
constexpr int kRead = 187;
constexpr int kWrite = 185;
constexpr int kReadBack = 183;
constexpr int kSerialWrite = 189;
constexpr int kSerialReadBack = 187;

class WindowFaults : public UserScreenTest {
 public:
  WindowFaults() {
    setenv("ARDV_IO_TIMEOUT_MS", "300", 1);
    User();
  }
  ~WindowFaults() { unsetenv("ARDV_IO_TIMEOUT_MS"); }

  std::size_t Sent() const { return sim.transfers(kId, 'W').size(); }

  // The meter answers again and the device list has found it.
  void MeterBack() {
    if (sim.service().state(kId) == sim::DeviceState::Unplugged) sim.service().plug(kId);
    sim.service().clearFaults(kId);
    session.state.TimeOut = false;
  }
};

struct WindowPath {
  const char* name;
  // The message that says the path went well, or "" for a path that says nothing then.
  const char* success;
  // Presses the button, answering its questions with OK or Yes.
  std::function<void(WindowFaults&)> act;
  // Frames the meter takes before the fault: the start, the middle, the end.
  std::vector<std::pair<const char*, int>> places;
};

void Confirm(WindowFaults& t) {
  t.prompter.answers = {platform::Answer::Ok};
}

const WindowPath kPaths[] = {
    {"UserWriteParameters",
     config::keys::kParametersWrited,
     [](WindowFaults& t) {
       Confirm(t);
       t.User().Ecrire_Click();
     },
     {{"read", 0},
      {"write", kRead + kWrite / 2},
      {"readback", kRead + kWrite + kReadBack - 1},
      {"reread", kRead + kWrite + kReadBack + 1 + kRead / 2}}},
    {"MaintenanceWriteParameters",
     config::keys::kParametersWrited,
     [](WindowFaults& t) {
       Confirm(t);
       t.Screen().Ecrire_Click();
     },
     {{"read", 0}, {"write", kRead + kWrite / 2}, {"readback", kRead + kWrite + kReadBack - 1}}},
    {"SerialNumber",
     "",
     [](WindowFaults& t) {
       t.Screen().ValeurNumeroSerie->setText("4242");
       t.Screen().WriteSerialNumber_Click();
     },
     {{"read", 0},
      {"write", kRead + kSerialWrite / 2},
      {"readback", kRead + kSerialWrite + kSerialReadBack - 1}}},
    {"WriteCalibration",
     config::keys::kCalibrationDone,
     [](WindowFaults& t) {
       Confirm(t);
       t.Screen().OutputCalibration_Click();
     },
     {{"write", 0}, {"readback", kWrite + kReadBack / 2}, {"calibration", kWrite + kReadBack}}},
    {"CalibrationDialog",
     config::keys::kCalibrationDone,
     [](WindowFaults& t) {
       app::frmCalibration dialog(t.session, t.User());
       dialog.DisplayWarning = false;
       dialog.Command1_Click();
     },
     {{"write", 0}, {"calibration", kWrite + kReadBack}, {"reread", kWrite + kReadBack + 2 + kRead / 2}}},
    // The block is read first, for the backup.
    {"FactoryValues",
     "",
     [](WindowFaults& t) { t.Screen().Raz_Click(); },
     {{"read", 0}, {"first", kRead}, {"second", kRead + 1}}},
    {"ResetVolume",
     "",
     [](WindowFaults& t) {
       t.prompter.answers = {platform::Answer::Yes};
       t.User().ResetVolume_Click();
     },
     {{"only", 0}}},
    {"CapturePoint",
     "",
     [](WindowFaults& t) {
       t.Screen().Calibration_Click(3);
       // A capture takes the meter a while: the poll keeps asking.
       for (int i = 0; i < 3 && t.Screen().TimerCalibration->isActive(); ++i)
         t.Screen().TimerCalibration_Timer();
     },
     {{"point", 0}, {"poll", 1}}},
};

struct WindowCase {
  const WindowPath* path;
  FaultKind fault;
  int place;
};

std::vector<WindowCase> AllWindowCases() {
  std::vector<WindowCase> cases;
  for (const auto& path : kPaths) {
    for (auto fault : {FaultKind::SilentAfter, FaultKind::UnplugAfter, FaultKind::Garbled, FaultKind::Short,
                       FaultKind::Hang}) {
      for (std::size_t place = 0; place < path.places.size(); ++place) {
        cases.push_back({&path, fault, static_cast<int>(place)});
      }
    }
  }
  return cases;
}

std::string WindowCaseName(const ::testing::TestParamInfo<WindowCase>& info) {
  std::string fault = sim::faultKindName(info.param.fault);
  fault.erase(std::remove(fault.begin(), fault.end(), '-'), fault.end());
  return std::string(info.param.path->name) + "_" + fault + "_" +
         info.param.path->places[static_cast<std::size_t>(info.param.place)].first;
}

class WindowFaultMatrix : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowFaultMatrix, OneWarningNoSuccessNothingAfterTheFaultAndReadableAgain) {
  const auto& c = GetParam();
  WindowFaults t;
  const QString startDate = t.User().StartDate->text();
  const int after = c.path->places[static_cast<std::size_t>(c.place)].second;
  t.prompter.shown.clear();
  const auto before = t.Sent();
  t.sim.service().setFault(WindowFaults::kId, {c.fault, after, -1});

  c.path->act(t);

  std::vector<std::string> warnings;
  for (const auto& shown : t.prompter.shown) {
    if (shown.icon == platform::Icon::Warning) warnings.push_back(shown.text);
    if (*c.path->success) {
      EXPECT_EQ(shown.text.find(c.path->success), std::string::npos) << shown.text;
    }
  }
  ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(t.Shown());
  // Once the meter has taken changes, the warning says it may hold part of them.
  const std::string place = c.path->places[static_cast<std::size_t>(c.place)].first;
  const bool partly = warnings[0].find(config::keys::kWriteIncomplete) != std::string::npos;
  if (place == "readback" || place == "read") {
    EXPECT_EQ(partly, place == "readback") << warnings[0];
  }
  EXPECT_EQ(t.Sent() - before, static_cast<std::size_t>(after) + 1) << "frames after the fault";
  EXPECT_FALSE(t.session.Busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(t.Screen().TimerCalibration->isActive());
  if (std::string(c.path->name) == "ResetVolume") {
    EXPECT_EQ(t.User().StartDate->text(), startDate);
  }

  t.MeterBack();
  t.prompter.shown.clear();
  t.User().Lire_Click();
  EXPECT_TRUE(t.prompter.shown.empty()) << ::testing::PrintToString(t.Shown());
  EXPECT_FALSE(t.User().Version->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowFaultMatrix, ::testing::ValuesIn(AllWindowCases()), WindowCaseName);

// A cell that ignores writes: the write is reported with the parameter's name.
struct StuckPath {
  const char* name;
  int address;
  const char* parameter;
  std::function<void(WindowFaults&)> act;
};

class StuckCellInAWindow : public ::testing::TestWithParam<StuckPath> {};

TEST_P(StuckCellInAWindow, TheWarningNamesTheParameterAndNoSuccessIsSaid) {
  const auto& c = GetParam();
  WindowFaults t;
  t.sim.service().stickEepromByte(WindowFaults::kId, c.address);
  t.prompter.shown.clear();
  c.act(t);
  ASSERT_FALSE(t.prompter.shown.empty());
  const auto& said = t.prompter.shown.back();
  EXPECT_EQ(said.icon, platform::Icon::Warning);
  EXPECT_NE(said.text.find(config::keys::kNotVerified), std::string::npos) << said.text;
  EXPECT_NE(said.text.find(c.parameter), std::string::npos) << said.text;
  EXPECT_FALSE(t.WasShown(config::keys::kParametersWrited));
}

const StuckPath kStuckPaths[] = {
    {"UserScreen", pm::kZeroAdjust, "zero adjust",
     [](WindowFaults& w) {
       w.User().ZeroAdjustOffset->setText("1.00");
       Confirm(w);
       w.User().Ecrire_Click();
     }},
    {"MaintenanceScreen", pm::kIirFilter, "IIR filter",
     [](WindowFaults& w) {
       w.Screen().Text1[5]->setText("777");
       Confirm(w);
       w.Screen().Ecrire_Click();
     }},
};

INSTANTIATE_TEST_SUITE_P(Writes, StuckCellInAWindow, ::testing::ValuesIn(kStuckPaths),
                         [](const auto& p) { return std::string(p.param.name); });

// The block read went well, the live values did not: the points, the units
// and the start date are the block's all the same.
TEST(ReadFaults, ALiveValueFailureAfterAGoodBlockReadStillCopiesThePointsAndTheUnits) {
  WindowFaults t;
  auto& user = t.User();
  t.ChangeEeprom([](sim::Bytes& e) { sim::dorvane::putSingle(e, pm::kCalibrationFrequency[0], 55.5f); });
  t.prompter.shown.clear();
  t.sim.service().setFault(WindowFaults::kId, {FaultKind::SilentAfter, kRead, -1});
  user.Lire_Click();
  ASSERT_EQ(t.Screen().ValeurHz[0]->text(), "55.50");  // the block read was good
  EXPECT_EQ(user.ValeurHz[0]->text(), "55.50");
  EXPECT_EQ(user.LabelUnits->text(), "US units");
  EXPECT_EQ(t.prompter.shown.size(), 1u) << ::testing::PrintToString(t.Shown());
}

// The calibration dialog's read after the write is "Read Parameters": when
// it fails it stops the dynamic reading, and the failure is said once.
TEST(ReadFaults, AFailedReadAfterTheCalibrationWriteStopsTheDynamicReading) {
  WindowFaults t;
  auto& user = t.User();
  {
    // Ticking, without the read that ticking the box makes.
    const QSignalBlocker quiet(user.DynamicReading);
    user.DynamicReading->setChecked(true);
  }
  user.Timer->start();
  t.prompter.shown.clear();
  // The write, its read-back, the calibration request, the reset, the block
  // read: the user screen's read fails half-way.
  t.sim.service().setFault(WindowFaults::kId,
                           {FaultKind::SilentAfter, kWrite + kReadBack + 2 + kRead + kRead / 2, -1});
  {
    app::frmCalibration dialog(t.session, user);
    dialog.DisplayWarning = false;
    dialog.Command1_Click();
  }
  EXPECT_FALSE(user.DynamicReading->isChecked());
  EXPECT_FALSE(user.Timer->isActive());
  EXPECT_EQ(t.prompter.shown.size(), 1u) << ::testing::PrintToString(t.Shown());
}

// A calibration write that the meter took otherwise (a worn cell) is followed
// by a read: the user screen shows what the meter holds.
TEST(ReadFaults, ACalibrationWriteNotVerifiedIsReadBackIntoTheScreen) {
  WindowFaults t;
  t.ChangeEeprom([](sim::Bytes& e) { sim::dorvane::putSingle(e, pm::kGainRatio, 1.25f); });
  auto& user = t.User();
  user.Lire_Click();
  ASSERT_EQ(user.LocalCoef->text(), "1.25");
  // 1.25 and 1 differ in their third byte only; the meter keeps it.
  t.sim.service().stickEepromByte(WindowFaults::kId, pm::kGainRatio + 2);
  t.prompter.shown.clear();
  {
    app::frmCalibration dialog(t.session, user);
    dialog.DisplayWarning = false;
    dialog.Command1_Click();
  }
  EXPECT_TRUE(t.WasShown(config::keys::kNotVerified));
  EXPECT_FALSE(t.WasShown(config::keys::kCalibrationDone));
  EXPECT_EQ(user.LocalCoef->text(), "1.25");
}

// A tick of a timer that comes while the link is busy does nothing.
TEST(TimerTicks, ATickWhileAnOperationHoldsTheLinkSendsNothing) {
  WindowFaults t;
  t.User().DynamicReading->setChecked(true);
  ASSERT_TRUE(t.User().Timer->isActive());
  const auto before = t.Sent();
  {
    meter::Multiusb::Hold hold(t.session.usb());
    QMetaObject::invokeMethod(t.User().Timer, "timeout", Qt::DirectConnection);
  }
  EXPECT_EQ(t.Sent(), before);
  QMetaObject::invokeMethod(t.User().Timer, "timeout", Qt::DirectConnection);
  EXPECT_GT(t.Sent(), before);
}

}  // namespace
