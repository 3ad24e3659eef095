// Writing the maintenance screen's settings to the meter: the common writer,
// the calibration writer in front of it, "Write Parameters", the serial
// number and the factory values.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/click_label.h"
#include "app/main_screen.h"
#include "app/number_text.h"
#include "app/session.h"
#include "app/setting_box.h"
#include "config/message_keys.h"
#include "meter/factory_defaults.h"
#include "meter/gestion_date.h"
#include "meter/maintenance_fields.h"
#include "meter/maintenance_values.h"
#include "meter/parameter_map.h"
#include "meter/rounding.h"
#include "meter/units.h"
#include "meter/user_settings.h"

namespace app {
namespace {

namespace pm = meter::pm;

// Message keys of the writes that the program refuses before sending anything.
constexpr const char* kValueDoesNotFit = config::keys::kValueDoesNotFit;
constexpr const char* kReadBeforeWriting = config::keys::kReadBeforeWriting;
// The serial-number frame's own texts, shown as they stand.
constexpr const char* kSerialNotValid = "Le n° de série n'est pas valide";
constexpr const char* kSerialTooLarge = "Le n° de série est trop grand (> 32 bits)";

class HourGlass {
 public:
  HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourGlass() { QApplication::restoreOverrideCursor(); }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};

double Number(const QLineEdit* box) {
  return NumberOr0(box->text());
}

// A recorded change that its writer refused, and said so, before sending
// anything: Busy, which is neither logged nor said again.
meter::OperationResult NothingSent() {
  meter::OperationResult result;
  result.outcome = meter::Outcome::Busy;
  return result;
}

// A field of a write with the test of the parameter it goes to; without one,
// the settings table's row of the box tells.
struct Field {
  QLineEdit* box;
  bool (*fits)(double) = nullptr;
};

}  // namespace

bool MainScreen::FieldsWritable(bool calibration) {
  std::vector<Field> fields;
  for (QLineEdit* box : ParameterBoxes()) fields.push_back({box});
  for (QLineEdit* box : {CoupureTresBasse, CoupureBasse, CoupureHaute, Text1[11]}) fields.push_back({box});
  if (calibration) {
    fields.insert(fields.end(), {{MinCalibration}, {MaxCalibration}});
    // The pulse weight and width of the valve row are the frame's own.
    fields.insert(fields.end(), {{VolumeWeight, meter::FitsSingle}, {VolumePulseWidth, meter::FitsWord}});
    if (CheckOverride->isChecked()) {
      // A point's box holds a flow; its points are checked once the range is known.
      for (QLineEdit* box : ValeurCalibration) fields.push_back({box, meter::FitsSingle});
      for (QLineEdit* box : ValeurHz) fields.push_back({box});
    }
  }
  for (const Field& field : fields) {
    const std::optional<double> number = NumberIn(field.box->text());
    const bool fits =
        number && (field.fits ? field.fits(*number) : meter::FieldFits(BoxSetting(field.box), *number));
    if (!fits) return RefuseField(field.box);
  }
  return true;
}

bool MainScreen::RefuseField(QLineEdit* box) {
  const QString message = QString::fromStdString(session_.LookupMessage(kValueDoesNotFit));
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, QColor(250, 100, 100));
  box->setPalette(palette);
  box->setToolTip(message);
  Message->setText(message);
  if (box->isVisible()) box->setFocus();
  session_.Say(message.toStdString(), kAppTitle, platform::Icon::Warning);
  return false;
}

std::vector<QLineEdit*> MainScreen::ParameterBoxes() const {
  return {Text1[4],  Text1[16], Text1[17], Text1[22], Text1[25], Text1[5],  Text1[10], Text1[20],
          Text1[12], Text1[13], Text1[14], Text1[15], Text1[23], Text1[24], Text1[19], Text1[21]};
}

std::optional<meter::OperationResult> MainScreen::EcritureParams() {
  if (!FillWriteParams()) return std::nullopt;
  return session_.operations().WriteBlock(meter::SerialNumber::Keep);
}

bool MainScreen::FillWriteParams() {
  if (!FieldsWritable(false)) return false;
  FillSettings();
  FillValve();
  return true;
}

// Steps 1 to 12: the settings of the Parameters and Output frames.
void MainScreen::FillSettings() {
  auto& block = session_.params();
  auto& state = session_.state;
  for (QLineEdit* box : ParameterBoxes()) meter::StoreFieldNumber(BoxSetting(box), Number(box), block);
  for (QLineEdit* box : {CoupureTresBasse, CoupureBasse, CoupureHaute, Text1[11]})
    meter::StoreFieldNumber(BoxSetting(box), Number(box), block);
  state.Code_Unite = static_cast<std::uint8_t>(std::max(ComboUnites->currentIndex(), 0));
  block.WriteByteParams(pm::kMeterUnit, state.Code_Unite);
  block.WriteByteParams(pm::kCustomerUnit, state.Code_Unite_Second & 0xFF);
  ConfigSortie = static_cast<std::int16_t>(block.LitMotParams(pm::kOutputConfig));
  if (CheckOutput->isChecked()) {
    ConfigSortie = static_cast<std::int16_t>(ConfigSortie & 253);
  } else {
    ConfigSortie = static_cast<std::int16_t>((ConfigSortie & 0xFF) | pm::kOutputConfigCurrentBit);
  }
  block.EcritMotParams(pm::kOutputConfig, ConfigSortie);
}

// Steps 13 and 14: the valve table, size and type, with the table's name and comment.
void MainScreen::FillValve() {
  auto& block = session_.params();
  const bool US = ComboEquipementsUS->currentIndex() > 0;
  QComboBox* sizes = ComboTaille[TableIndex(US)];
  QComboBox* valves = US ? ComboEquipementsUS : ComboEquipementsEU;
  const auto position = [](const QComboBox* list) { return std::clamp(list->currentIndex(), 0, 255); };
  block.WriteByteParams(pm::kSizeIndex, position(sizes));
  block.WriteByteParams(pm::kValveTable, US ? 0 : 1);
  block.WriteByteParams(pm::kValveIndex, position(valves));
  const std::string table = (US ? NomListeUS : NomListeEU)->text().toStdString();
  block.EcritChaineParams(pm::kTableName, pm::kTableNameLength, table);
  block.EcritChaineParams(pm::kTableComment, pm::kTableCommentLength, session_.state.CommentaireTable);
}

std::optional<meter::OperationResult> MainScreen::EcritureParamsCalibration(bool Override) {
  if (!FieldsWritable(true)) return std::nullopt;
  auto& block = session_.params();
  CalibrationMin = static_cast<float>(Number(MinCalibration));
  CalibrationMax = static_cast<float>(Number(MaxCalibration));
  const auto coefficient = [this] {
    const int unit = ComboUnites->currentIndex();
    return unit >= 0 && unit < ComboCoef->count() ? NumberOr0(ComboCoef->itemText(unit)) : 0.0;
  };
  const std::optional<std::int32_t> factor = meter::PulseOutputFactor(
      Number(VolumeWeight), coefficient(), CalibrationMin, CalibrationMax, meter::FactorPrecision::Double);
  std::vector<double> points;
  for (QLineEdit* box : ValeurCalibration) {
    points.push_back(meter::Units2Pts(static_cast<float>(Number(box)), CalibrationMax, CalibrationMin));
  }
  const bool pointsFit =
      !Override || std::all_of(points.begin(), points.end(), [](double p) { return meter::FitsWord(p); });
  if (!factor || !pointsFit) {
    session_.Say(session_.LookupMessage(kValueDoesNotFit), kAppTitle, platform::Icon::Warning);
    return std::nullopt;
  }
  for (int index : {pm::kCalibrationMin, pm::kFlowAt4mA}) block.EcritFloatParams(index, CalibrationMin);
  for (int index : {pm::kCalibrationMax, pm::kFlowAt20mA}) block.EcritFloatParams(index, CalibrationMax);
  block.WriteLongParams(pm::kPulseFactor, *factor);
  block.EcritMotParams(pm::kPulseWidth, Number(VolumePulseWidth));
  if (Override) {
    for (std::size_t i = 0; i < 3; ++i) {
      block.EcritMotParams(pm::kCalibrationPoint[i], points[i]);
      block.EcritFloatParams(pm::kCalibrationFrequency[i], Number(ValeurHz[i]));
    }
  }
  return EcritureParams();
}

meter::ChangeOutcome MainScreen::WriteCalibrationRecorded(bool Override) {
  const auto written = EcritureParamsCalibration(Override);
  if (!written) return NothingSent();
  return {*written, session_.params().ParamsLus};
}

bool MainScreen::BlockReadFromMeter() {
  if (session_.state.TimeOut) {
    session_.Say(config::keys::kMissingDorvane, kAppTitle, platform::Icon::Warning);
    return false;
  }
  if (!blockRead_ || blockReadFrom_ != session_.state.UsbId) {
    session_.Say(session_.LookupMessage(kReadBeforeWriting), kAppTitle, platform::Icon::Warning);
    return false;
  }
  return true;
}

void MainScreen::Ecrire_Click() {
  Session::BusyScope busy(session_);
  const auto answer = session_.Say(session_.LookupMessage(config::keys::kOldParametersOverwritten), "",
                                   platform::Icon::None, platform::Buttons::OkCancel);
  if (answer == platform::Answer::Cancel) return;
  if (!FieldsWritable(false)) return;
  const auto outcome = [this] {
    HourGlass hourglass;
    return session_.ReadThenRecord(meter::operation::kWriteParameters, [this]() -> meter::ChangeOutcome {
      auto& block = session_.params();
      meter::EcritDateModification(block, session_.clock());
      auto written = EcritureParams();
      // The fields were checked above; a refusal now was said and sent nothing.
      if (!written) return NothingSent();
      if (!written->ok()) return {*written, block.ParamsLus};
      return {session_.operations().Reset(), block.ParamsLus};
    });
  }();
  if (!session_.Report(outcome)) return;
  session_.Say(session_.LookupMessage(config::keys::kParametersWrited), kAppTitle,
               platform::Icon::Information);
}

void MainScreen::WriteSerialNumber_Click() {
  const std::optional<double> number = NumberIn(ValeurNumeroSerie->text());
  if (!number) {
    session_.Say(kSerialNotValid, kAppTitle);
    return;
  }
  // Beyond the long either way the number cannot be stored; below it the
  // meter would get a wrapped number.
  const std::optional<std::int32_t> serial = meter::SerialNumberFrom(*number);
  if (!serial) {
    session_.Say(kSerialTooLarge, kAppTitle);
    return;
  }
  Session::BusyScope busy(session_);
  const auto outcome = [this, &serial] {
    HourGlass hourglass;
    // Only a block just read from this meter may go back to it.
    return session_.ReadThenRecord(
        meter::operation::kSerialNumber, [this, &serial]() -> meter::ChangeOutcome {
          auto& block = session_.params();
          block.WriteLongParams(pm::kSerialNumber, *serial);
          return {session_.operations().WriteBlock(meter::SerialNumber::Write), block.ParamsLus};
        });
  }();
  session_.Report(outcome);
}

void MainScreen::Raz_Click() {
  Session::BusyScope busy(session_);
  // The backup wants the block as the meter holds it now.
  const auto outcome = session_.ReadThenRecord(meter::operation::kFactoryValues, [this] {
    return meter::ChangeOutcome(session_.operations().FactoryValues());
  });
  session_.Report(outcome);
}

}  // namespace app
