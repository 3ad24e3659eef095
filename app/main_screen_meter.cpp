// The calibration frame's exchanges with the meter: the range buttons, the
// point capture and its one-second poll, the cancel, and "Write Calibration".
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/main_screen.h"
#include "app/number_text.h"
#include "app/session.h"
#include "config/message_keys.h"
#include "meter/maintenance_values.h"
#include "meter/rounding.h"
#include "meter/units.h"
#include "meter/user_settings.h"
#include "meter/validation.h"

namespace app {
namespace {

constexpr int kMinButton = 0;
constexpr int kMaxButton = 1;
constexpr int kFirstPointButton = 2;

}  // namespace

void MainScreen::Calibration_Click(int index) {
  TimerCalibration->stop();
  if (index == kMinButton || index == kMaxButton) {
    QLineEdit* field = index == kMinButton ? MinCalibration : MaxCalibration;
    if (!ControleValeur(field, meter::kCalibrationFlowMin, meter::kCalibrationFlowMax)) return;
    (index == kMinButton ? CalibrationMin : CalibrationMax) = static_cast<float>(NumberOr0(field->text()));
    return;
  }
  const int k = index - kFirstPointButton;
  if (k < 0 || k > 2) return;
  const bool desk = CheckDeskCalibration->isChecked();
  for (QLineEdit* field : {MaxCalibration, MinCalibration, ValeurCalibration[k]}) {
    if (!ControleValeur(field, meter::kCalibrationFlowMin, meter::kCalibrationFlowMax)) return;
  }
  if (desk && !ControleValeur(ValeurHz[k], meter::kDeskFrequencyMin, meter::kDeskFrequencyMax)) return;
  const float points = meter::Units2Pts(static_cast<float>(NumberOr0(ValeurCalibration[k]->text())),
                                        CalibrationMax, CalibrationMin);
  // A flow far outside the range would reach the meter as a wrapped word.
  if (!meter::FitsWord(meter::RoundHalfEven(points))) {
    ControleValeur(ValeurCalibration[k], CalibrationMin, CalibrationMax);
    return;
  }
  std::optional<double> hz;
  if (desk) hz = NumberOr0(ValeurHz[k]->text());
  Session::BusyScope busy(session_);
  AffichageCalibration(false);
  const auto result = session_.operations().Calibration(
      meter::CalibrationFrame(meter::CalibrationFunction::Point, k, points, hz));
  if (!result.ok()) {
    // No capture runs: the technician gets the frame back.
    AffichageCalibration(true);
    session_.Report(result);
    return;
  }
  TimerCalibration->start();
}

void MainScreen::TimerCalibration_Timer() {
  bool finished = false;
  const auto result = session_.operations().CalibrationPoll(finished);
  if (result.busy()) return;
  if (!result.ok()) {
    // A meter that no longer answers ends the capture: polling it every
    // second would never finish.
    TimerCalibration->stop();
    AffichageCalibration(true);
    session_.Report(result);
    return;
  }
  if (!finished) return;
  TimerCalibration->stop();
  AffichageCalibration(true);
}

void MainScreen::CancelCalibration_Click() {
  TimerCalibration->stop();
  Session::BusyScope busy(session_);
  const auto result =
      session_.operations().Calibration(meter::CalibrationFrame(meter::CalibrationFunction::Cancel));
  // The capture is over either way: the technician gets the frame back.
  AffichageCalibration(true);
  session_.Report(result);
}

void MainScreen::OutputCalibration_Click() {
  const auto chosen = [](const QComboBox* a, const QComboBox* b) {
    return a->currentIndex() > 0 || b->currentIndex() > 0;
  };
  if (!chosen(ComboTaille[0], ComboTaille[1])) {
    session_.Say(session_.LookupMessage(config::keys::kSelectSize), kAppTitle, platform::Icon::Critical);
    return;
  }
  if (!chosen(ComboEquipementsEU, ComboEquipementsUS)) {
    session_.Say(session_.LookupMessage(config::keys::kSelectValveType), kAppTitle, platform::Icon::Critical);
    return;
  }
  Session::BusyScope busy(session_);
  if (!BlockReadFromMeter()) return;
  const auto answer = session_.Say(session_.LookupMessage(config::keys::kOldParametersOverwritten), "",
                                   platform::Icon::None, platform::Buttons::OkCancel);
  if (answer == platform::Answer::Cancel) return;
  const bool override = CheckOverride->isChecked();
  // The backup is the block of the last read, which this write starts from.
  const auto outcome = session_.RecordChange(meter::operation::kWriteCalibration, [&] {
    auto written = WriteCalibrationRecorded(override);
    if (!written.result.ok()) return written;
    written.result = session_.operations().Calibration(meter::CalibrationFrame(
        override ? meter::CalibrationFunction::WriteKept : meter::CalibrationFunction::WriteCaptured));
    return written;
  });
  if (!session_.Report(outcome)) return;
  session_.Say(session_.LookupMessage(config::keys::kCalibrationDone), kAppTitle,
               platform::Icon::Information);
  session_.clock().pause(std::chrono::milliseconds(1000));
  session_.Report(LectureParams());
}

}  // namespace app
