// The maintenance screen against a simulated Dorvane: reading with its read
// rules, writing and what lands in the meter's EEPROM, the refusals that
// write nothing, live values, the calibration capture, cancel, write
// calibration, factory values and the serial number.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QValueAxis>

#include <map>

#include "app/calibration_chart.h"
#include "meter/dorvane.h"
#include "meter/maintenance_values.h"
#include "meter/parameter_map.h"
#include "sim/dorvane_model.h"
#include "tests/app/main_screen_meter_fixture.h"

namespace {

namespace pm = meter::pm;
using std::chrono::milliseconds;

class MaintenanceMeter : public ::testing::Test, public app::testing::MeterScreenTest {
 protected:
  app::MainScreen& s = screen;
  std::size_t EepromWrites() const { return Sent("FF").size(); }
};

TEST_F(MaintenanceMeter, ReadingFillsTheFieldsWithTheReadRules) {
  Store([](meter::ParameterBlock& b) {
    for (int i = 0; i < 4; ++i) b.WriteByteParams(pm::kStdDevBand1 + i, 0xFF);
    b.EcritMotParams(pm::kIirFilter, 1500);
    b.EcritMotParams(pm::kDefaultOutput, 1200);
    b.EcritMotParams(pm::kMaxOutputDelta, 2000);
    b.EcritMotParams(pm::kDefaultOutputDelay, 4000);
    b.WriteLongParams(pm::kSerialNumber, -1);
    b.WriteByteParams(pm::kMeterUnit, 4);
    b.WriteByteParams(pm::kCustomerUnit, 3);
  });
  s.Lire_Click();
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(s.Text1[4]->text(), "0");    // a single of four 0xFF
  EXPECT_EQ(s.Text1[5]->text(), "0");    // 1500 is no IIR setting
  EXPECT_EQ(s.Text1[20]->text(), "20");  // 1200 points read as 1000
  EXPECT_EQ(s.Text1[10]->text(), "0");
  EXPECT_EQ(s.Text1[12]->text(), "0");
  EXPECT_EQ(s.Text1[16]->text(), "25");
  EXPECT_EQ(s.Text1[13]->text(), "4");
  EXPECT_EQ(s.CoupureBasse->text(), "50");
  EXPECT_EQ(s.Text1[19]->text(), "400");
  EXPECT_EQ(s.Text1[21]->text(), "2.0");
  EXPECT_EQ(s.NumeroSerie->text(), "-1");
  EXPECT_EQ(s.ValeurNumeroSerie->text(), "-1");
  EXPECT_EQ(s.Version->text(), "1.61");
  EXPECT_EQ(session.state.VersionNumerique, 1.61);
  EXPECT_FALSE(s.CheckOutput->isChecked());  // the factory block drives the 4-20 mA output
  EXPECT_EQ(s.MaxCalibration->text(), "60.00");
  EXPECT_EQ(s.ValeurCalibration[1]->text(), "30.00");  // 500 points of 0..60
  EXPECT_EQ(s.ValeurHz[1]->text(), "270.00");
  // The meter's units stand; the valve selection restored from the block
  // does not replace them with the valve's unit.
  EXPECT_EQ(s.ComboUnites->currentIndex(), 4);
  EXPECT_EQ(session.state.Code_Unite, 4);
  EXPECT_EQ(session.state.Code_Unite_Second, 3);
  EXPECT_FALSE(s.CheckDeskCalibration->isChecked());
  EXPECT_EQ(s.ComboTaille[1]->currentIndex(), 1);
  EXPECT_EQ(s.ComboEquipementsUS->currentIndex(), 1);
  EXPECT_EQ(s.ComboEquipementsEU->currentIndex(), 0);
  EXPECT_EQ(session.state.CommentaireTable, "Globe valve 1.5 in, Cv 25");
  EXPECT_EQ(s.FrameCalibration->title(), "Calibration : Globe valve 1.5 in, Cv 25");
  EXPECT_FALSE(session.state.OnLoad);
  EXPECT_EQ(s.TChart1->verticalAxis()->max(), 60);
  EXPECT_EQ(s.TChart1->verticalAxis()->titleText(), s.ComboUnites->currentText());
  EXPECT_EQ(s.TChart1->horizontalAxis()->max(), s.ValeurHz[2]->text().toDouble());
  ASSERT_EQ(s.TChart1->series(1)->count(), 2);
  EXPECT_EQ(s.TChart1->series(1)->at(1), QPointF(s.ValeurHz[2]->text().toDouble(), 57));
}

// Each box checks its value as the read fills it, and the message line keeps
// the last check: the low-pass factor is the last box the read fills.
TEST_F(MaintenanceMeter, AfterAReadTheMessageLineShowsTheCheckOfTheLowPassFactor) {
  struct Case {
    float lowPass, highPointHz;
    const char* message;
  };
  for (const Case c : {Case{2000, 270, "Value Must be between  0  and  1000"}, Case{2, 2500, ""}}) {
    Store([&c](meter::ParameterBlock& b) {
      b.EcritFloatParams(pm::kLowPassFactor, c.lowPass);
      b.EcritFloatParams(pm::kCalibrationFrequency[2], c.highPointHz);
    });
    s.Lire_Click();
    EXPECT_EQ(s.Message->text(), c.message) << c.lowPass << " " << c.highPointHz;
    EXPECT_EQ(s.Text1[21]->toolTip(), c.message) << c.lowPass;
  }
}

TEST_F(MaintenanceMeter, TheVersionFollowsTheMinorBytesDigits) {
  s.Lire_Click();
  struct Case {
    std::uint32_t id;
    std::array<std::uint8_t, 3> version;
    const char* text;
    double number;
  };
  // A minor byte that is no pair of decimal digits has no number: the last
  // known version stays.
  for (const Case& c : {Case{0x3001, {1, 0, 5}, "1.5", 1.05}, Case{0x3002, {1, 10, 0}, "1.A0", 1.05},
                        Case{0x3003, {1, 6, 4}, "1.64", 1.64}}) {
    sim.add(c.id, c.version);
    session.state.UsbId = static_cast<std::int32_t>(c.id);
    s.Lire_Click();
    EXPECT_EQ(s.Version->text(), c.text);
    EXPECT_EQ(session.state.VersionNumerique, c.number) << c.text;
  }
}

TEST_F(MaintenanceMeter, ANegativeDefaultOutputAndOutOfRangeSelectionsRead) {
  Store([](meter::ParameterBlock& b) {
    b.EcritMotParams(pm::kDefaultOutput, -50);
    b.WriteByteParams(pm::kSizeIndex, 200);
    b.WriteByteParams(pm::kValveIndex, 250);
  });
  s.Lire_Click();
  EXPECT_EQ(s.Text1[20]->text(), "3.2");
  EXPECT_EQ(s.ComboTaille[1]->currentIndex(), 0);
  EXPECT_LT(s.ComboEquipementsUS->currentIndex(), s.ComboEquipementsUS->count());
  EXPECT_EQ(s.ComboUnites->currentIndex(), 0);
}

TEST_F(MaintenanceMeter, ASilentMeterLeavesEveryFieldAndStopsContinuousReading) {
  UseSilentMeter();
  s.Text1[5]->setText("123");
  s.LectureContinu->setChecked(true);
  EXPECT_FALSE(s.LectureContinu->isChecked());
  EXPECT_FALSE(s.Timer->isActive());
  EXPECT_EQ(s.Text1[5]->text(), "123");
  EXPECT_EQ(s.Version->text(), "");
  ASSERT_FALSE(prompter.shown.empty());
  EXPECT_EQ(prompter.shown.back().text, "Missing Dorvane");
  EXPECT_EQ(prompter.shown.back().caption, "Dorvane");
  EXPECT_EQ(prompter.shown.back().icon, platform::Icon::Warning);
}

TEST_F(MaintenanceMeter, AWriteStoresWhatTheScreenShows) {
  struct Case {
    int storedConfig;
    bool disableOutput;
    int written;
  };
  for (const Case c : {Case{0x0106, true, 0x0004}, Case{0x0004, false, 0x0006}}) {
    s.Lire_Click();
    Store([&c](meter::ParameterBlock& b) { b.EcritMotParams(pm::kOutputConfig, c.storedConfig); });
    const auto before = Stored();
    s.CheckOutput->setChecked(c.disableOutput);
    s.Text1[10]->setText("0.5");
    s.Text1[20]->setText("20");
    s.Text1[13]->setText("7");
    s.Text1[11]->setText("8");
    s.CoupureBasse->setText("60");
    s.Text1[4]->setText("12.5");
    s.Ecrire_Click();
    const auto after = Stored();
    EXPECT_EQ(after.LitMotParams(pm::kOutputConfig), c.written);
    EXPECT_EQ(after.LitMotParams(pm::kMaxOutputDelta), 31);  // 31.25 points
    EXPECT_EQ(after.LitMotParams(pm::kDefaultOutput), 1000);
    EXPECT_EQ(after.ReadByteParams(pm::kPulsesBand1), 7);
    EXPECT_EQ(after.LitMotParams(pm::kMinInputFrequency), 8);
    EXPECT_EQ(after.ReadByteParams(pm::kLowCutOff), 60);
    EXPECT_EQ(after.LitFloatParams(pm::kStdDevBand1), 12.5);
    EXPECT_EQ(after.ReadLongParams(pm::kSerialNumber), before.ReadLongParams(pm::kSerialNumber));
    EXPECT_NE(after.ReadLongParams(pm::kModificationDate), before.ReadLongParams(pm::kModificationDate));
    EXPECT_EQ(after.LitChaineParams(pm::kTableName, pm::kTableNameLength), "VALVE-US");
    EXPECT_EQ(Sent().back(), "00 00 00 00 00 00 00 00 00 00 00 00");  // the reset
    EXPECT_EQ(prompter.shown.back().text, "Parameters Writed");
    EXPECT_EQ(prompter.shown.back().caption, "Dorvane");
  }
  EXPECT_EQ(prompter.shown.front().text, "Old parameters will be overwritten");
  EXPECT_EQ(prompter.shown.front().buttons, platform::Buttons::OkCancel);
}

TEST_F(MaintenanceMeter, AFieldThatDoesNotFitItsParameterRefusesTheWholeWrite) {
  s.Lire_Click();
  const auto before = sim.eeprom(kMeter);
  for (const char* text : {"300", "abc", "-1"}) {
    s.Text1[13]->setText(text);  // a byte
    s.Ecrire_Click();
    EXPECT_EQ(prompter.shown.back().text, "This value cannot be stored in the meter, nothing was written")
        << text;
    EXPECT_EQ(s.Message->text(), "This value cannot be stored in the meter, nothing was written");
  }
  s.Text1[13]->setText("4");
  s.Text1[20]->setText("1000");  // beyond the milliampere word
  s.Ecrire_Click();
  EXPECT_EQ(EepromWrites(), 0u);
  EXPECT_EQ(sim.eeprom(kMeter), before);
}

TEST_F(MaintenanceMeter, CancellingTheConfirmationWritesNothing) {
  s.Lire_Click();
  const std::size_t sent = Sent().size();
  prompter.answers.push_back(platform::Answer::Cancel);
  s.Ecrire_Click();
  EXPECT_EQ(Sent().size(), sent);
}

TEST_F(MaintenanceMeter, ASilentMeterGetsNoWrite) {
  s.Lire_Click();
  UseSilentMeter();
  s.Ecrire_Click();
  s.ValeurNumeroSerie->setText("77");
  s.WriteSerialNumber_Click();
  for (const auto& frame : sim.transfers(kSilent, 'W')) EXPECT_NE(frame.substr(0, 3), "FF ") << frame;
  EXPECT_EQ(prompter.shown.back().text, "Missing Dorvane");
}

TEST_F(MaintenanceMeter, TheSerialNumberIsCheckedAndStoredAsALong) {
  s.Lire_Click();
  const auto before = sim.eeprom(kMeter);
  const std::pair<const char*, const char*> refused[] = {
      {"abc", "Le n° de série n'est pas valide"},
      {"4294967295", "Le n° de série est trop grand (> 32 bits)"},
      {"-3000000000", "Le n° de série est trop grand (> 32 bits)"},
  };
  for (const auto& [text, message] : refused) {
    s.ValeurNumeroSerie->setText(text);
    s.WriteSerialNumber_Click();
    EXPECT_EQ(prompter.shown.back().text, message) << text;
  }
  EXPECT_EQ(EepromWrites(), 0u);
  const std::size_t shown = prompter.shown.size();
  s.ValeurNumeroSerie->setText("-1");
  s.WriteSerialNumber_Click();
  const auto after = sim.eeprom(kMeter);
  for (int i = pm::kSerialNumber; i <= pm::kSerialNumberEnd; ++i)
    EXPECT_EQ(after[static_cast<std::size_t>(i)], 0xFF);
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i < pm::kSerialNumber || i > pm::kSerialNumberEnd) {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  }
  EXPECT_EQ(prompter.shown.size(), shown);                          // no confirmation, no message
  EXPECT_NE(Sent().back(), "00 00 00 00 00 00 00 00 00 00 00 00");  // no reset
  s.Lire_Click();
  EXPECT_EQ(s.NumeroSerie->text(), "-1");
}

TEST_F(MaintenanceMeter, ContinuousReadingFollowsTheLiveValues) {
  s.LectureContinu->setChecked(true);
  EXPECT_TRUE(s.Timer->isActive());
  EXPECT_EQ(s.Text1[6]->text(), "120.00");
  EXPECT_NE(s.Text1[8]->text(), "4");
  const QString output = s.Text1[8]->text();
  sim.service().withModel(kMeter, [](sim::Model* model) {
    static_cast<sim::DorvaneModel*>(model)->setInput(sim::InputSignal{300.0, 0, 600, 1.0});
  });
  sim.deviceClock.advance(milliseconds(1000));
  s.Timer_Timer();
  EXPECT_EQ(s.Text1[6]->text(), "300.00");
  EXPECT_NE(s.Text1[8]->text(), output);
  // The threshold of the band the meter measures in is one of the three.
  EXPECT_TRUE(s.Text1[18]->text() == "50" || s.Text1[18]->text() == "25" || s.Text1[18]->text() == "5");
  // A meter that falls silent stops the reading and leaves what was shown.
  sim.service().setSilent(kMeter, true);
  s.Timer_Timer();
  EXPECT_FALSE(s.LectureContinu->isChecked());
  EXPECT_FALSE(s.Timer->isActive());
  EXPECT_EQ(s.Text1[6]->text(), "300.00");
  EXPECT_EQ(prompter.shown.back().text, "Missing Dorvane");
}

TEST_F(MaintenanceMeter, ACaptureSendsThePointAndThePollEndsIt) {
  s.Lire_Click();
  s.MinCalibration->setText("0");
  s.MaxCalibration->setText("200");
  s.Calibration[0]->click();
  s.Calibration[1]->click();
  EXPECT_EQ(s.CalibrationMax, 200.0f);
  s.ValeurCalibration[1]->setText("100");
  s.Calibration[3]->click();
  EXPECT_EQ(Sent().back(), "06 01 F4 01 FF FF 00 00 00");  // 500 points, no frequency
  EXPECT_FALSE(s.Calibration[3]->isEnabled());
  EXPECT_FALSE(s.OutputCalibration->isEnabled());
  EXPECT_TRUE(s.TimerCalibration->isActive());
  s.TimerCalibration_Timer();
  EXPECT_EQ(Sent().back(), "06 FE 00 00 00 00 00 00 00");
  EXPECT_TRUE(s.TimerCalibration->isActive());  // the meter is still averaging
  sim.deviceClock.advance(milliseconds(5000));
  s.TimerCalibration_Timer();
  EXPECT_FALSE(s.TimerCalibration->isActive());
  EXPECT_TRUE(s.Calibration[3]->isEnabled());
  EXPECT_TRUE(s.ValeurCalibration[1]->isEnabled());
  EXPECT_TRUE(s.OutputCalibration->isEnabled());

  s.CheckDeskCalibration->setChecked(true);
  s.ValeurCalibration[0]->setText("100");
  s.ValeurHz[0]->setText("150");
  s.Calibration[2]->click();
  EXPECT_EQ(Sent().back(), "06 00 F4 01 96 00 00 00 00");
}

TEST_F(MaintenanceMeter, AnOutOfRangeFieldStopsTheCaptureBeforeAnythingIsSent) {
  s.Lire_Click();
  const std::size_t sent = Sent().size();
  s.CheckDeskCalibration->setChecked(true);
  s.ValeurCalibration[2]->setText("10");
  s.ValeurHz[2]->setText("2500");
  s.Calibration[4]->click();
  s.ValeurHz[2]->setText("100");
  s.ValeurCalibration[2]->setText("-1");
  s.Calibration[4]->click();
  EXPECT_EQ(Sent().size(), sent);
  EXPECT_FALSE(s.TimerCalibration->isActive());
  EXPECT_TRUE(s.Calibration[4]->isEnabled());
}

TEST_F(MaintenanceMeter, CancelStopsThePollAndGivesTheFrameBack) {
  s.Lire_Click();
  s.ValeurCalibration[0]->setText("6");
  s.Calibration[2]->click();
  EXPECT_FALSE(s.Calibration[2]->isEnabled());
  s.CancelCalibration->click();
  EXPECT_EQ(Sent().back(), "06 FF 00 00 00 00 00 00 00");
  EXPECT_FALSE(s.TimerCalibration->isActive());
  EXPECT_TRUE(s.Calibration[2]->isEnabled());
  EXPECT_TRUE(s.ValeurCalibration[0]->isEnabled());
  EXPECT_TRUE(s.OutputCalibration->isEnabled());
}

TEST_F(MaintenanceMeter, WriteCalibrationNeedsASizeAndAValveType) {
  s.SelectEntry(s.ComboTaille[0], 0);
  s.SelectEntry(s.ComboTaille[1], 0);
  s.OutputCalibration->click();
  ASSERT_EQ(Shown(), std::vector<std::string>{"Before calibrate you need to select a size !  "});
  EXPECT_EQ(prompter.shown[0].icon, platform::Icon::Critical);
  EXPECT_EQ(prompter.shown[0].caption, "Dorvane");
  s.SelectEntry(s.ComboTaille[1], 1);
  s.SelectEntry(s.ComboEquipementsUS, 0);
  s.OutputCalibration->click();
  EXPECT_EQ(Shown().back(), "Before calibrate you need to select a valve type !  ");
  EXPECT_TRUE(Sent().empty());
}

TEST_F(MaintenanceMeter, WriteCalibrationWithTheOverrideStoresTheFramesPoints) {
  s.Lire_Click();
  s.CheckOverride->setChecked(true);
  s.ValeurCalibration[0]->setText("12");
  s.ValeurHz[0]->setText("80");
  s.OutputCalibration->click();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Old parameters will be overwritten", "Calibration Done"}));
  EXPECT_EQ(prompter.shown[1].icon, platform::Icon::Information);
  EXPECT_EQ(Sent("06").back(), "06 04 00 00 00 00 00 00 00");
  const auto stored = Stored();
  EXPECT_EQ(stored.LitMotParams(pm::kCalibrationPoint[0]), 200);  // 12 of 0..60
  EXPECT_EQ(stored.LitFloatParams(pm::kCalibrationFrequency[0]), 80.0);
  EXPECT_EQ(stored.LitFloatParams(pm::kFlowAt20mA), 60.0);
  EXPECT_EQ(clock.pauses.back(), milliseconds(1000));
  EXPECT_EQ(s.ValeurCalibration[0]->text(), "12.00");  // read back afterwards
}

TEST_F(MaintenanceMeter, WriteCalibrationWithoutTheOverrideKeepsTheMetersPoints) {
  s.Lire_Click();
  s.SelectEntry(s.ComboEquipementsEU, 1);  // Globe DN25: 0 to 3 l/s, pulse weight 0.1 l
  s.CheckOverride->setChecked(false);
  s.OutputCalibration->click();
  EXPECT_EQ(Sent("06").back(), "06 03 00 00 00 00 00 00 00");
  const auto stored = Stored();
  EXPECT_EQ(stored.LitFloatParams(pm::kCalibrationMax), 3.0);
  EXPECT_EQ(stored.LitFloatParams(pm::kFlowAt20mA), 3.0);
  EXPECT_EQ(stored.ReadLongParams(pm::kPulseFactor), 33);         // 1000 / 3 x 0.1 x 1 s
  EXPECT_EQ(stored.LitMotParams(pm::kCalibrationPoint[0]), 100);  // as the meter had them
  EXPECT_EQ(stored.LitMotParams(pm::kCalibrationPoint[2]), 950);
  EXPECT_EQ(stored.ReadByteParams(pm::kValveTable), 1);
  EXPECT_EQ(stored.ReadByteParams(pm::kValveIndex), 1);
  EXPECT_EQ(stored.LitChaineParams(pm::kTableName, pm::kTableNameLength), "VALVE-EU");
  EXPECT_EQ(stored.ReadByteParams(pm::kMeterUnit), 2);
  EXPECT_EQ(stored.LitChaineParams(pm::kTableComment, pm::kTableCommentLength), "Globe valve DN25, Kvs 10");
  EXPECT_EQ(s.ComboEquipementsEU->currentIndex(), 1);  // restored by the read that follows
}

// Only the user screen holds the factor in single precision; the calibration
// writer rounds the exact product, which a single cannot hold above 2^24.
TEST_F(MaintenanceMeter, TheCalibrationWriterRoundsTheExactPulseOutputFactor) {
  s.Lire_Click();
  s.SelectEntry(s.ComboUnites, 2);  // l/s: a time coefficient of 1
  s.MinCalibration->setText("0");
  s.MaxCalibration->setText("1000");
  s.VolumeWeight->setText("16777217");
  ASSERT_TRUE(s.EcritureParamsCalibration(false));
  EXPECT_EQ(Stored().ReadLongParams(pm::kPulseFactor), 16777217);
}

TEST_F(MaintenanceMeter, WriteCalibrationAfterAFailedReadSendsNothing) {
  s.Lire_Click();
  UseSilentMeter();
  s.Lire_Click();
  prompter.shown.clear();
  s.OutputCalibration->click();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Missing Dorvane"});
  for (const auto& frame : sim.transfers(kSilent, 'W')) {
    EXPECT_NE(frame.substr(0, 3), "FF ") << frame;
    EXPECT_NE(frame.substr(0, 3), "06 ") << frame;
  }
}

TEST_F(MaintenanceMeter, FactoryValuesAskTheMeterToRestoreItsBlock) {
  Store([](meter::ParameterBlock& b) { b.WriteByteParams(pm::kPulsesBand1, 19); });
  s.Lire_Click();
  s.Raz->click();
  const auto frames = Sent("FF");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], "FF 3F 00 00 00 00 00 00 00");
  EXPECT_EQ(frames[1], "FF 40 00 00 00 00 00 00 00");
  EXPECT_EQ(Stored().ReadByteParams(pm::kPulsesBand1), 4);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(s.Text1[13]->text(), "19");  // the screen is not read again
}

// A simulated Dorvane whose live-variable bytes and output value a test sets.
class SetLiveValues : public sim::Model {
 public:
  explicit SetLiveValues(sim::DeviceContext& context) : meter_(context) {}
  sim::Outcome onFrame(const sim::Bytes& frame, sim::ConnectionId from) override {
    if (frame.size() == meter::cmd::kFrameLength && frame[0] == meter::cmd::kLitVariable) {
      if (const auto it = variables.find(frame[1]); it != variables.end()) {
        return {sim::Bytes{frame[0], it->second}};
      }
    }
    if (frame.size() == meter::cmd::kFrameLength && frame[0] == meter::cmd::kLitValeur && output) {
      const int value = *output & 0xFFFF;
      if (frame[1] == pm::kOutputValueHigh)
        return {sim::Bytes{frame[0], static_cast<std::uint8_t>(value >> 8)}};
      if (frame[1] == pm::kOutputValueLow)
        return {sim::Bytes{frame[0], static_cast<std::uint8_t>(value & 0xFF)}};
    }
    return meter_.onFrame(frame, from);
  }
  void onMemoryReplaced() override { meter_.onMemoryReplaced(); }

  std::map<int, std::uint8_t> variables;
  std::optional<int> output;

 private:
  sim::DorvaneModel meter_;
};

class MaintenanceLiveValues : public ::testing::Test, public app::testing::MeterScreenTest {
 protected:
  MaintenanceLiveValues()
      : MeterScreenTest(sim::ModelFactory{
            [](sim::DeviceContext& context) { return std::make_unique<SetLiveValues>(context); }, {}}) {}
  void Set(std::map<int, std::uint8_t> variables, std::optional<int> output) {
    sim.service().withModel(kMeter, [&](sim::Model* model) {
      auto* live = static_cast<SetLiveValues*>(model);
      live->variables = variables;
      live->output = output;
    });
  }
  static QColor Background(const QLineEdit* box) { return box->palette().color(QPalette::Base); }
  app::MainScreen& s = screen;
};

TEST_F(MaintenanceLiveValues, TheBandAndTheCurveSegmentChooseWhatIsShown) {
  s.Lire_Click();
  Set({{meter::live::kBand, 1}, {meter::live::kCurveSegment, 0}}, std::nullopt);
  s.LectureVariables();
  EXPECT_EQ(s.Text1[18]->text(), s.Text1[16]->text());  // band 2
  EXPECT_EQ(Background(s.Text1[0]), QColor(0, 255, 0));
  EXPECT_EQ(Background(s.Text1[3]), QColor(255, 255, 255));
  s.Text1[18]->setText("kept");
  Set({{meter::live::kBand, 3}, {meter::live::kCurveSegment, 1}}, std::nullopt);
  s.LectureVariables();
  EXPECT_EQ(s.Text1[18]->text(), "kept");
  EXPECT_EQ(Background(s.Text1[1]), QColor(255, 255, 255));
  EXPECT_EQ(Background(s.Text1[2]), QColor(0, 255, 0));
}

TEST_F(MaintenanceLiveValues, TheOutputCurrentIsReadHighByteFirst) {
  const std::pair<int, const char*> cases[] = {
      {0x0000, "0"}, {500, "12.00"}, {1000, "20.00"}, {0xFFF6, "3.84"}};
  for (const auto& [points, shown] : cases) {
    Set({}, points);
    s.LitSorties();
    EXPECT_EQ(s.Text1[8]->text(), shown) << points;
  }
  const auto frames = Sent("FC");
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0], "FC 03 00 00 00 00 00 00 00");
  EXPECT_EQ(frames[1], "FC 02 00 00 00 00 00 00 00");
}

}  // namespace
