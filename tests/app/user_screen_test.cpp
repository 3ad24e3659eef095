// The user screen against a simulated Dorvane: what it shows for each
// firmware layout, what "Write Parameters" stores, the unit change, the
// volume reset, the dynamic reading and its time-out.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <cmath>

#include "config/message_keys.h"
#include "meter/units.h"
#include "sim/dorvane_block.h"
#include "tests/app/user_screen_fixture.h"

namespace {

using app::testing::UserScreenTest;
namespace blk = sim::dorvane;

// The write's confirmation, then whatever follows, answered OK.
void Write(UserScreenTest& t) {
  // Replaces whatever answers an earlier step left over, so the confirmation gets this one.
  t.prompter.answers = {platform::Answer::Ok};
  // `User()` builds the screen if that has not happened yet. Changes to the EEPROM that the
  // start-up read must see therefore come before this call.
  t.User().Ecrire_Click();
}

// Firmware 1.60 keeps the gain ratio and zero adjust at other places than 1.61, and its flows at 4
// and 20 mA are not editable: the two fields show the calibration range instead.
TEST(UserScreen, Firmware160ShowsTheRangeInTheCustomerUnitAndWritesTheOldLayout) {
  UserScreenTest t({1, 6, 0});
  // Range 0 to 60 US gal/min, shown in litres per second.
  t.ChangeEeprom([](sim::Bytes& e) { e[blk::kCustomerUnit] = 2; });
  auto& user = t.User();
  EXPECT_FALSE(user.MinCalibration->isEnabled());
  EXPECT_FALSE(user.MaxCalibration->isEnabled());
  EXPECT_EQ(user.MinCalibration->text(), "0");
  EXPECT_EQ(user.MaxCalibration->text(), "3.79");  // 60 x 0.06309
  EXPECT_EQ(user.Version->text(), "1.60");

  const auto before = t.Eeprom();
  user.LocalCoef->setText("1.5");
  user.ZeroAdjustOffset->setText("1.00");
  Write(t);
  const auto after = t.Eeprom();
  EXPECT_FLOAT_EQ(blk::singleAt(after, blk::kGainRatioOld), 1.5f);
  // The adjust is stored in steps of 62.5 to the mA: 1.00 gives 62.5, which is rounded to the even
  // 62.
  EXPECT_EQ(blk::wordAt(after, blk::kZeroAdjustOld), 62);
  // These bytes belong to the newer layout, so a write to a 1.60 meter must leave them alone. The
  // + 3 takes in the last byte of the four-byte single at the end.
  for (std::size_t i = blk::kScaleGain; i <= blk::kFlowAt4mA + 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_TRUE(t.WasShown("Parameters Writed"));
}

// From 1.61 on the flows at 4 and 20 mA come from the meter and can be edited.
TEST(UserScreen, Firmware161ShowsTheStoredFlowsAndTheZeroAdjustRoundTrips) {
  UserScreenTest t;
  t.ChangeEeprom([](sim::Bytes& e) {
    blk::putSingle(e, blk::kFlowAt4mA, 5);
    blk::putSingle(e, blk::kFlowAt20mA, 80);
  });
  auto& user = t.User();
  EXPECT_TRUE(user.MinCalibration->isEnabled());
  EXPECT_EQ(user.MinCalibration->text(), "5.00");
  EXPECT_EQ(user.MaxCalibration->text(), "80.00");

  user.ZeroAdjustOffset->setText("1.00");
  Write(t);
  EXPECT_EQ(blk::wordAt(t.Eeprom(), blk::kZeroAdjust), 62);  // 62.5 rounded to even
  // The screen shows what the meter now holds: 62 / 62.5 = 0.992, so the 1.00 typed in comes back
  // as 0.99.
  EXPECT_EQ(user.ZeroAdjustOffset->text(), "0.99");
}

// A negative adjust must survive as a signed word. Here -20 x 62.5 = -1250 is exact, so the same
// value comes back.
TEST(UserScreen, AZeroAdjustOfMinus20mAIsWrittenAsMinus1250) {
  UserScreenTest t;
  auto& user = t.User();
  user.ZeroAdjustOffset->setText("-20");
  Write(t);
  EXPECT_EQ(blk::wordAt(t.Eeprom(), blk::kZeroAdjust), -1250);
  EXPECT_EQ(user.ZeroAdjustOffset->text(), "-20.00");
}

// The replacement is made when the value is shown; the test writes nothing to the meter.
TEST(UserScreen, BelowFirmware161AGainRatioOf0ShowsAs1) {
  UserScreenTest t({1, 6, 0});
  t.ChangeEeprom([](sim::Bytes& e) { blk::putSingle(e, blk::kGainRatioOld, 0); });
  EXPECT_EQ(t.User().LocalCoef->text(), "1");
}

// The same field is tried with pulse mode off and on. Off, even a width of 0 passes without
// remark; on, 501 must give both the message and the tool tip. The check runs as the text changes,
// without a write.
TEST(UserScreen, PulseFieldsAreCheckedOnlyInPulseMode) {
  UserScreenTest t;
  auto& user = t.User();
  user.CheckPulseMode->setChecked(false);
  user.VolumePulseWidth->setText("0");
  EXPECT_TRUE(user.message->text().isEmpty());
  EXPECT_TRUE(user.VolumePulseWidth->toolTip().isEmpty());
  user.CheckPulseMode->setChecked(true);
  user.VolumePulseWidth->setText("501");
  EXPECT_FALSE(user.message->text().isEmpty());
  EXPECT_FALSE(user.VolumePulseWidth->toolTip().isEmpty());
}

// The gain stretches the flows between 4 and 20 mA over the full range of 1000, and the offset
// moves the 20 mA end to 1000. For 100 to 600 the gain is 1000 / 500 = 2 and the offset 1000 - 2 x
// 600 = -200. Equal flows such as 300 and 300 leave no span to divide by, and give gain 1 and
// offset 0.
TEST(UserScreen, OutputScaleFromTheFlowsAt4And20mA) {
  struct Case {
    const char* q4;
    const char* q20;
    float gain;
    int offset;
  };
  // Calibration range 0 to 1000 in the meter's unit, the customer's unit the same.
  for (const Case c : {Case{"0", "500", 2, 0}, Case{"300", "300", 1, 0}, Case{"100", "600", 2, -200}}) {
    // A new meter and screen for each case, so no scale is left over from the case before.
    UserScreenTest t;
    t.ChangeEeprom([](sim::Bytes& e) { blk::putSingle(e, blk::kRangeMax, 1000); });
    auto& user = t.User();
    user.MinCalibration->setText(c.q4);
    user.MaxCalibration->setText(c.q20);
    Write(t);
    const auto e = t.Eeprom();
    EXPECT_FLOAT_EQ(blk::singleAt(e, blk::kScaleGain), c.gain) << c.q4 << ".." << c.q20;
    EXPECT_EQ(blk::wordAt(e, blk::kScaleOffset), c.offset) << c.q4 << ".." << c.q20;
  }
}

// The write first stores the maintenance screen's unit list as the meter
// unit; the scale takes the flows in that unit, however the list changed
// since the last read (a valve type, "Update Tables", maintenance mode).
TEST(UserScreen, TheOutputScaleTakesTheFlowsInTheMeterUnitBeingWritten) {
  UserScreenTest t;
  // Read with USgal/min as meter and customer unit; range 0 to 1000.
  t.ChangeEeprom([](sim::Bytes& e) { blk::putSingle(e, blk::kRangeMax, 1000); });
  auto& user = t.User();
  // The test needs the last read unit to differ from the one chosen below; otherwise it could not
  // tell which of them the write used.
  ASSERT_EQ(t.session.state.Code_Unite, 0);
  user.MinCalibration->setText("100");
  user.MaxCalibration->setText("600");
  // Only the maintenance screen's list moves. The flows typed in above are still in the customer's
  // unit, US gal/min.
  t.Screen().ComboUnites->setCurrentIndex(2);  // l/s
  Write(t);
  const auto e = t.Eeprom();
  ASSERT_EQ(e[blk::kFlowUnit], 2);
  // In l/s the flows are about 6.31 and 37.85, so the gain is about 31.7, where US gal/min would
  // give 2. The offset comes to about -200 in either unit, so it is the gain that shows which unit
  // was taken.
  const double q4 = meter::ConvertirDebit(100, 0, 2);
  const double q20 = meter::ConvertirDebit(600, 0, 2);
  const double gain = 1000 / (q20 - q4);
  EXPECT_FLOAT_EQ(blk::singleAt(e, blk::kScaleGain), static_cast<float>(gain));
  EXPECT_EQ(blk::wordAt(e, blk::kScaleOffset), std::lround(1000 - gain * q20));
}

// The weight goes out as a factor and must come back from that factor as the same weight.
TEST(UserScreen, PulseWeightBecomesThePulseOutputFactorAndBack) {
  UserScreenTest t;
  // 0 to 100 US gal/min: one gallon a pulse with 60 s in a minute is 600.
  t.ChangeEeprom([](sim::Bytes& e) { blk::putSingle(e, blk::kRangeMax, 100); });
  auto& user = t.User();
  user.VolumeWeight->setText("1");
  user.CheckPulseMode->setChecked(true);
  Write(t);
  const auto e = t.Eeprom();
  EXPECT_EQ(blk::longAt(e, blk::kPulseFactor), 600);
  // Only the pulse bit is tested, since the other bits of this byte are not this test's concern.
  EXPECT_NE(e[blk::kOutputConfig] & blk::kPulseMode, 0);
  EXPECT_EQ(user.VolumeWeight->text(), "1");
}

// The refusal covers the whole write: the complete EEPROM is compared, so the other settings may
// not be sent without the factor.
TEST(UserScreen, AFactorThatDoesNotFitIsRefusedAndNothingIsWritten) {
  UserScreenTest t;
  auto& user = t.User();
  const auto before = t.Eeprom();
  user.VolumeWeight->setText("1000000000");
  Write(t);
  EXPECT_EQ(t.Eeprom(), before);
  EXPECT_FALSE(t.WasShown("Parameters Writed"));
}

// The link's time-out is sticky: a meter that answers again is not read until
// the device list clears it, and a block of zeros must not reach it.
TEST(UserScreen, AfterATimeOutTheWriteSendsNothing) {
  UserScreenTest t;
  auto& user = t.User();
  t.sim.service().setSilent(UserScreenTest::kId, true);
  // The read meets the silent meter and sets the time-out flag, which the next line requires.
  user.LireTous();
  ASSERT_TRUE(t.session.state.TimeOut);
  // The meter answers again, so from here on only the flag can hold the write back.
  t.sim.service().setSilent(UserScreenTest::kId, false);
  const auto before = t.Eeprom();
  Write(t);
  EXPECT_EQ(t.Eeprom(), before);
  EXPECT_EQ(t.prompter.shown.back().text, "Missing Dorvane");
  EXPECT_FALSE(t.WasShown("Parameters Writed"));
}

TEST(UserScreen, LitresPerSecondToCubicMetresPerHourMultipliesTheFlowsBy3Point6) {
  UserScreenTest t;
  t.ChangeEeprom([](sim::Bytes& e) {
    e[blk::kFlowUnit] = 2;
    e[blk::kCustomerUnit] = 2;
    blk::putSingle(e, blk::kFlowAt4mA, 10);
    blk::putSingle(e, blk::kFlowAt20mA, 20.5f);
  });
  auto& user = t.User();
  ASSERT_EQ(user.ComboUnites->currentIndex(), 2);
  // Copied before the change, because the same fields are overwritten by the conversion.
  const QString points[] = {user.ValeurCalibration[0]->text(), user.ValeurCalibration[1]->text(),
                            user.ValeurCalibration[2]->text()};
  user.ComboUnites->setCurrentIndex(4);
  EXPECT_EQ(user.MinCalibration->text(), "36");
  EXPECT_EQ(user.MaxCalibration->text(), "73.8");
  for (int i = 0; i < 3; ++i) {
    // The expected value starts from the text shown, not from the stored single, and is rounded to
    // two decimals as on the screen.
    const double expected = std::round(points[i].toDouble() * 3.6 * 100) / 100;
    EXPECT_DOUBLE_EQ(user.ValeurCalibration[i]->text().toDouble(), expected) << i;
  }
  EXPECT_EQ(user.UniteAffichee, 4);
  EXPECT_EQ(t.session.state.Code_Unite_Second, 4);
  EXPECT_EQ(user.FlowUnitLabels[0]->text(), "m3/h");
}

TEST(UserScreen, NoToTheVolumeResetChangesNothing) {
  UserScreenTest t;
  auto& user = t.User();
  const QString start = user.StartDate->text();
  const auto before = t.Eeprom();
  // Counted after the start-up, which sends frames of its own. An equal count later proves that
  // "No" sends nothing at all, beyond leaving the memory unchanged.
  const auto frames = t.sim.transfers(UserScreenTest::kId, 'W').size();
  t.prompter.answers = {platform::Answer::No};
  user.ResetVolume_Click();
  EXPECT_TRUE(t.WasShown(config::keys::kResetVolume));
  EXPECT_EQ(user.StartDate->text(), start);
  EXPECT_EQ(t.Eeprom(), before);
  EXPECT_EQ(t.sim.transfers(UserScreenTest::kId, 'W').size(), frames);
}

// A reset stops the running reading as well. The new date is only compared with the factory one,
// so the test does not depend on the clock's value.
TEST(UserScreen, YesToTheVolumeResetStampsTheMeterAndStopsTheDynamicReading) {
  UserScreenTest t;
  auto& user = t.User();
  user.DynamicReading->setChecked(true);
  ASSERT_TRUE(user.Timer->isActive());
  t.prompter.answers = {platform::Answer::Yes};
  user.ResetVolume_Click();
  EXPECT_FALSE(user.DynamicReading->isChecked());
  EXPECT_FALSE(user.Timer->isActive());
  EXPECT_NE(blk::longAt(t.Eeprom(), blk::kVolumeResetDate), blk::kFactoryDate);
}

TEST(UserScreen, AReadTimeOutStopsTheDynamicReading) {
  UserScreenTest t;
  auto& user = t.User();
  user.DynamicReading->setChecked(true);
  ASSERT_TRUE(user.Timer->isActive());
  // Makes sure that the message checked below comes from the tick and not from the start-up.
  ASSERT_FALSE(t.WasShown("Missing Dorvane"));
  t.sim.service().setSilent(UserScreenTest::kId, true);
  user.Timer_Timer();
  EXPECT_FALSE(user.DynamicReading->isChecked());
  EXPECT_FALSE(user.Timer->isActive());
  ASSERT_FALSE(t.prompter.shown.empty());
  EXPECT_EQ(t.prompter.shown.back().text, "Missing Dorvane");
  EXPECT_EQ(t.prompter.shown.back().icon, platform::Icon::Warning);
}

// With the flows reversed there is no valid scale from current to flow, and the screen must show 0
// instead of a calculated number.
TEST(UserScreen, AFlowAt20mABelowTheFlowAt4mAShowsAFlowOf0) {
  UserScreenTest t;
  t.ChangeEeprom([](sim::Bytes& e) {
    blk::putSingle(e, blk::kFlowAt4mA, 80);
    blk::putSingle(e, blk::kFlowAt20mA, 5);
  });
  auto& user = t.User();
  // Rules out that the 0 below merely comes from an output that is off.
  ASSERT_GT(user.Text1[8]->text().toDouble(), 4);  // the output is on and above 4 mA
  EXPECT_EQ(user.Flow->text(), "0");
}

TEST(UserScreen, LiveValuesAndIdentityAfterTheStart) {
  UserScreenTest t;
  auto& user = t.User();
  EXPECT_FALSE(user.Text1[6]->text().isEmpty());
  EXPECT_FALSE(user.Flow->text().isEmpty());
  // The simulated meter's serial number is its id, shown in decimal: 0x1A2B is 6699.
  EXPECT_EQ(user.NumeroSerie->text(), QString::number(UserScreenTest::kId));
  EXPECT_EQ(user.LabelUnits->text(), "US units");
  EXPECT_EQ(user.ValeurHz[0]->text(), "49.70");
}

}  // namespace

namespace {

// The language menu: the languages of config.xml, the choice ticked and kept,
// and the screen's looked-up texts in the language chosen.
TEST(UserScreen, LanguageMenuOffersTheFilesLanguagesAndKeepsTheChoice) {
  UserScreenTest t;
  const config::ConfigFile file(t.data.path() / "config.xml");
  // Set before `User()`, because the screen looks up its texts while it starts.
  ASSERT_TRUE(file.SetLanguage(config::keys::kFrench));
  auto& user = t.User();
  EXPECT_EQ(user.LabelUnits->text(), QString::fromUtf8("Unités US"));

  auto* menu = user.findChild<QMenu*>("mnuLangue");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Langue");
  // The signal is sent by hand, as Qt would just before opening the menu, so the entries and the
  // tick are up to date without showing it.
  emit menu->aboutToShow();
  QStringList names;
  QAction* english = nullptr;
  for (QAction* item : menu->actions()) {
    names << item->text();
    EXPECT_EQ(item->isChecked(), item->text() == "French") << item->text().toStdString();
    if (item->text() == "English") english = item;
  }
  EXPECT_EQ(names, QStringList({"English", "French"}));
  ASSERT_NE(english, nullptr);
  english->trigger();
  // `file` is a separate object on the same config.xml, so this shows that the choice reached the
  // file and not just the session.
  EXPECT_EQ(file.Language(), config::keys::kEnglish);
  EXPECT_EQ(t.session.LookupMessage(config::keys::kUsUnits), "US units");
  EXPECT_TRUE(t.prompter.shown.empty());
}

}  // namespace
