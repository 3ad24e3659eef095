// The user screen's writes: "Write Parameters" with the output settings of
// the firmware in the meter, and "Reset Volume".
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "app/main_screen_actions.h"
#include "app/number_text.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/user_meter.h"
#include "config/message_keys.h"
#include "meter/dorvane.h"
#include "meter/firmware_version.h"
#include "meter/gestion_date.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "meter/rounding.h"
#include "meter/units.h"
#include "meter/user_settings.h"

namespace app {
namespace {

bool Numeric(const QLineEdit* field) {
  return NumberIn(field->text()).has_value();
}

}  // namespace

void SecondScreen::Ecrire_Click() {
  const auto answer = session_.Say(session_.LookupMessage(config::keys::kOldParametersOverwritten), "",
                                   platform::Icon::None, platform::Buttons::OkCancel);
  if (answer == platform::Answer::Cancel) return;
  // Values that do not fit their parameter field would be stored cut; say so
  // and write nothing rather than send the meter another setting.
  if (!main_.FieldsWritable(false)) return;
  const auto plan = PlanOutputs();
  if (!plan.error.empty()) {
    session_.Say(plan.error, kAppTitle, platform::Icon::Critical);
    return;
  }
  Session::BusyScope busy(session_);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StopDynamicReading();
  const auto result = WriteParameters(plan);
  QApplication::restoreOverrideCursor();
  if (!session_.Report(result)) return;
  session_.Say(session_.LookupMessage(config::keys::kParametersWrited), kAppTitle,
               platform::Icon::Information);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto outputs = LitSorties();
  QApplication::restoreOverrideCursor();
  session_.Report(outputs);
}

meter::RecordedOutcome SecondScreen::WriteParameters(const OutputPlan& plan) {
  auto& block = session_.params();
  auto& operations = session_.operations();
  // Only a block just read from this meter may go back to it.
  auto outcome = session_.ReadThenRecord(meter::operation::kWriteParameters, [&]() -> meter::ChangeOutcome {
    meter::EcritDateModification(block, session_.clock());
    // The maintenance screen's settings and the output settings go out
    // together in one pass over the block.
    main_.FillWriteParams();
    WriteOutputs(plan);
    auto result = operations.WriteBlock(meter::SerialNumber::Keep);
    if (result.ok()) result = operations.Reset();
    return {result, block.ParamsLus};
  });
  if (!outcome.ok()) return outcome;
  session_.clock().pause(std::chrono::milliseconds(5000));
  // What the screen shows afterwards is what the meter holds.
  outcome.result = AfficheParams(true);
  return outcome;
}

SecondScreen::OutputPlan SecondScreen::PlanOutputs() {
  const auto& s = session_.state;
  OutputPlan plan;
  plan.v161 = s.VersionNumerique >= meter::version::k161;
  const double cmin = NumberOr0(Shown("MinCalibration"));
  const double cmax = NumberOr0(Shown("MaxCalibration"));
  // The meter unit as the write stores it (EcritureParams takes it from the
  // maintenance screen's list), not as the last read left it.
  const int meterUnit = std::max(session_.store.Selected("ComboUnites"), 0);
  plan.numericOutputs = plan.v161 ? Numeric(LocalCoef) && Numeric(ZeroAdjustOffset) &&
                                        Numeric(MaxCalibration) && Numeric(MinCalibration)
                                  : Numeric(ZeroAdjustOffset);
  if (plan.v161 && plan.numericOutputs) {
    const double q4 =
        meter::ConvertirDebit(NumberOr0(MinCalibration->text()), s.Code_Unite_Second, meterUnit);
    const double q20 =
        meter::ConvertirDebit(NumberOr0(MaxCalibration->text()), s.Code_Unite_Second, meterUnit);
    plan.gain = meter::DonneGain(q4, q20, cmin, cmax);
    plan.offset = meter::RoundHalfEven(meter::DonneOffset(q4, q20, cmin, cmax));
    if (!meter::FitsWord(plan.offset)) {
      plan.error = session_.LookupMessage(kOffsetOutOfRange);
      return plan;
    }
  }
  const int user = ComboUnites->currentIndex();
  const double weight = meter::ConvertirVolume(NumberOr0(VolumeWeight->text()), user, meterUnit);
  const auto factor = meter::PulseOutputFactor(weight, TimeCoef(meterUnit), cmin, cmax);
  if (!factor) {
    plan.error = session_.LookupMessage(kPulseFactorOutOfRange);
    return plan;
  }
  plan.pulseFactor = *factor;
  plan.pulseWidth = meter::RoundHalfEven(NumberOr0(VolumePulseWidth->text()));
  if (!meter::FitsWord(plan.pulseWidth)) plan.error = session_.LookupMessage(kPulseWidthOutOfRange);
  return plan;
}

void SecondScreen::WriteOutputs(const OutputPlan& plan) {
  auto& block = session_.params();
  const auto& s = session_.state;
  if (plan.v161) {
    if (plan.numericOutputs) {
      block.EcritFloatParams(meter::pm::kFlowAt4mA, NumberOr0(MinCalibration->text()));
      block.EcritFloatParams(meter::pm::kFlowAt20mA, NumberOr0(MaxCalibration->text()));
      block.EcritFloatParams(meter::pm::kOutputScaleGain, plan.gain);
      block.EcritMotParams(meter::pm::kOutputScaleOffset, plan.offset);
      block.EcritFloatParams(meter::pm::kGainRatio, NumberOr0(LocalCoef->text()));
    }
  } else if (Numeric(LocalCoef)) {
    block.EcritFloatParams(meter::pm::kGainRatioOld, NumberOr0(LocalCoef->text()));
  }
  if (plan.numericOutputs) {
    block.EcritMotParams(plan.v161 ? meter::pm::kZeroAdjust : meter::pm::kZeroAdjustOld,
                         meter::Ma_Vers_M(NumberOr0(ZeroAdjustOffset->text()), 0));
  }
  block.WriteLongParams(meter::pm::kPulseFactor, plan.pulseFactor);
  block.EcritMotParams(meter::pm::kPulseWidth, plan.pulseWidth);
  block.WriteByteParams(meter::pm::kCustomerUnit, s.Code_Unite_Second);
  int config = block.ReadByteParams(meter::pm::kOutputConfig);
  if (CheckPulseMode->isChecked()) {
    config |= meter::pm::kOutputConfigPulseBit;
  } else {
    config &= ~meter::pm::kOutputConfigPulseBit;
  }
  // The upper byte always goes out as 0.
  block.EcritMotParams(meter::pm::kOutputConfig, config % 256);
}

void SecondScreen::ResetVolume_Click() {
  const auto moment = meter::LocalNow(session_.clock());
  const auto answer = session_.Say(session_.LookupMessage(config::keys::kResetVolume), kAppTitle,
                                   platform::Icon::Question, platform::Buttons::YesNo);
  if (answer != platform::Answer::Yes) return;
  StopDynamicReading();
  // The date is the meter's only once the meter has taken it.
  // No block read stands under the reset: no backup, no settings in the log.
  const auto outcome = session_.RecordChange(
      meter::operation::kResetVolume,
      [&] { return meter::ChangeOutcome(session_.operations().ResetVolume(moment)); }, false);
  if (!session_.Report(outcome)) return;
  // The same text as the reset date read back from the meter shows.
  StartDate->setText(QString::fromStdString(meter::TexteDateHeure(meter::SecondesDepuis1970(moment))));
}

}  // namespace app
