// Reading the meter into the maintenance screen: the whole parameter block
// spread over the fields, the chart and the valve selection, then the live
// values and the output current.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtGlobal>

#include "app/calibration_chart.h"
#include "app/click_label.h"
#include "app/combo_list.h"
#include "app/field_check.h"
#include "app/main_screen.h"

#include <QtGlobal>
#include "app/number_text.h"
#include "app/session.h"
#include "app/setting_box.h"
#include "meter/firmware_version.h"
#include "meter/gestion_date.h"
#include "meter/live_values.h"
#include "meter/maintenance_fields.h"
#include "meter/maintenance_values.h"
#include "meter/parameter_map.h"
#include "meter/units.h"
#include "meter/user_settings.h"

namespace app {
namespace {

namespace pm = meter::pm;

void SetText(QLineEdit* box, const QString& text) {
  box->setText(text);
}
QString Whole(int value) {
  return GeneralText(static_cast<double>(value));
}
void SetText(QLabel* label, const QString& text) {
  label->setText(text);
}

// Restores a session flag when the scope ends, however it ends.
class FlagScope {
 public:
  FlagScope(bool& flag, bool value) : flag_(flag), before_(flag) { flag_ = value; }
  ~FlagScope() { flag_ = before_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool before_;
};

const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

// The conversion tables are built once, the first time they are asked for;
// asking here keeps that cost out of the first reading.
void MainScreen::FillConversionTables() {
  meter::CoefsDebit();
  meter::CoefsVolume();
}

meter::OperationResult MainScreen::LectureParams() {
  auto& state = session_.state;
  const auto result = session_.operations().ReadBlock();
  if (result.busy()) return result;
  blockRead_ = result.ok();
  blockReadFrom_ = state.UsbId;
  if (!result.ok()) return result;
  // The meter's values are being put into the screen: the valve-type lists
  // must not take the program's selections for a technician's choice (which
  // would replace the meter's flow unit by the valve's).
  FlagScope loading(state.OnLoad, true);
  ReadThresholds();
  ReadCalibration();
  ReadSettings();
  ReadOutputAndVersion();
  ReadUnitsAndDates();
  // From here on a failing step is skipped, with a trace for whoever looks.
  try {
    ShowChart();
  } catch (const std::exception& e) {
    qWarning("dorvane: the calibration chart was not drawn: %s", e.what());
  }
  try {
    SelectValve();
  } catch (const std::exception& e) {
    qWarning("dorvane: the valve selection was not shown: %s", e.what());
  }
  // A label tells no one of its change: the store hears the read's labels
  // (version, serial number, dates) here.
  PublishAll();
  return result;
}

// Steps 2 to 6: cut-offs, minimum frequency, segment gains.
void MainScreen::ReadThresholds() {
  for (QLineEdit* box : {CoupureTresBasse, CoupureBasse, CoupureHaute, Text1[11]}) ShowField(box);
  for (int i = 0; i < 4; ++i) ShowField(Text1[i]);
}

// Steps 10 to 17: serial number, then the boxes of the Parameters frame.
// Each box checks its value as it is filled and the message line keeps the
// last check, so the low-pass factor comes last.
void MainScreen::ReadSettings() {
  const QString serial = QString::number(session_.params().ReadLongParams(pm::kSerialNumber));
  SetText(NumeroSerie, serial);
  SetText(ValeurNumeroSerie, serial);
  for (QLineEdit* box : ParameterBoxes()) ShowField(box);
}

// Steps 7 to 9: the range, then the points on its scale and their frequencies.
void MainScreen::ReadCalibration() {
  const auto& block = session_.params();
  CalibrationMin = static_cast<float>(meter::FieldNumber(BoxSetting(MinCalibration), block));
  CalibrationMax = static_cast<float>(meter::FieldNumber(BoxSetting(MaxCalibration), block));
  ShowField(MaxCalibration);
  ShowField(MinCalibration);
  // A point's box shows the flow it stands for on the range just read.
  for (QLineEdit* box : ValeurCalibration) {
    const meter::Setting& point = BoxSetting(box);
    const auto points = static_cast<float>(block.LitMotParams(point.index));
    SetText(box, BoxText(point, meter::Pts2Units(points, CalibrationMax, CalibrationMin)));
  }
  for (QLineEdit* box : ValeurHz) ShowField(box);
}

// Steps 18 and 19: output configuration, firmware version.
void MainScreen::ReadOutputAndVersion() {
  const auto& block = session_.params();
  ConfigSortie = static_cast<std::int16_t>(block.LitMotParams(pm::kOutputConfig));
  CheckOutput->setChecked((ConfigSortie & pm::kOutputConfigCurrentBit) == 0);
  SetText(Version, QString::fromStdString(meter::VersionText(block)));
  // A minor byte that is no pair of decimal digits gives no number; the last
  // known version stays.
  if (const auto version = meter::VersionNumerique(block)) session_.state.VersionNumerique = *version;
}

// Steps 20 to 22: the flow units, the table comment, the two dates.
void MainScreen::ReadUnitsAndDates() {
  auto& state = session_.state;
  const auto& block = session_.params();
  state.Code_Unite = block.ReadByteParams(pm::kMeterUnit);
  state.Code_Unite_Second = block.ReadByteParams(pm::kCustomerUnit);
  // Every position of the unit list is a unit the conversions know.
  if (state.Code_Unite < ComboUnites->count() && state.Code_Unite < meter::kFlowUnitCount) {
    SelectEntry(ComboUnites, state.Code_Unite);
  } else {
    SelectEntry(ComboUnites, 0);
    state.Code_Unite_Second = 0;
  }
  state.CommentaireTable = block.LitChaineParams(pm::kTableComment, pm::kTableCommentLength);
  FrameCalibration->setTitle(QString::fromStdString("Calibration : " + state.CommentaireTable));
  const auto stamp = [](const std::array<std::uint8_t, 4>& bytes) {
    return meter::TexteDateHeure(static_cast<double>(meter::LongDepuisOctets(bytes)));
  };
  SetText(DateProgrammation, QString::fromStdString(stamp(meter::LitDateModification(block))));
  state.DateRazVolume = stamp(meter::LitDateRazVolume(block));
}

void MainScreen::ShowField(QLineEdit* box) {
  const meter::Setting& setting = BoxSetting(box);
  SetText(box, BoxText(setting, meter::FieldNumber(setting, session_.params())));
}

// Step 24: the curve through the three points, on the range just read.
void MainScreen::ShowChart() {
  TChart1->SetVerticalAxis(CalibrationMin, CalibrationMax, ComboUnites->currentText(), true);
  TChart1->SetHorizontalAxis(NumberOr0(ValeurHz[0]->text()), NumberOr0(ValeurHz[2]->text()));
  TChart1->Clear(0);
  TChart1->Clear(1);
  auto point = [this](int series, int k) {
    TChart1->AddPoint(series, NumberOr0(ValeurHz[k]->text()), NumberOr0(ValeurCalibration[k]->text()),
                      kGreen);
  };
  point(0, 0);
  point(0, 1);
  point(1, 1);
  point(1, 2);
}

// Step 25: the table, size and valve type stored in the meter.
void MainScreen::SelectValve() {
  auto& state = session_.state;
  const auto& block = session_.params();
  const bool US = block.ReadByteParams(pm::kValveTable) == 0;
  QComboBox* valves = US ? ComboEquipementsUS : ComboEquipementsEU;
  QComboBox* sizes = ComboTaille[TableIndex(US)];
  ClickLabel* name = US ? NomListeUS : NomListeEU;
  IndexVanne = block.ReadByteParams(pm::kValveIndex);
  SelectEntry(US ? ComboEquipementsEU : ComboEquipementsUS, 0);
  name->setText(QString::fromStdString(block.LitChaineParams(pm::kTableName, pm::kTableNameLength)));
  PublishLabel(name);
  const std::string table = name->text().toStdString();
  if (!AfficheComboTaille(US, true, table)) return;
  const int size = block.ReadByteParams(pm::kSizeIndex);
  SelectEntry(sizes, 0);
  sizes->setProperty("Tag", "1");
  SelectEntry(sizes, size <= sizes->count() - 1 ? size : 0);
  sizes->setProperty("Tag", "0");
  ComboList list = ListOf(valves);
  session_.tables().DonneListeEquipements(US, true, list, table, SelectedText(sizes));
  if (IndexVanne > valves->count() - 1) return;
  FlagScope loading(state.OnLoad, true);
  SelectEntry(valves, IndexVanne);
}

meter::OperationResult MainScreen::LectureVariables() {
  meter::LiveValues live;
  const auto result = meter::ReadMeasures(session_.operations(), session_.params(), live);
  if (!result.ok()) return result;
  FrequenceMoyenne = static_cast<float>(live.frequencyHz);
  EcartType = static_cast<float>(live.standardDeviation);
  SetText(Text1[6], PatternText(FrequenceMoyenne, 2));
  SetText(Text1[7], PatternText(EcartType, 2));
  sample_ = trend::Sample{};
  sample_.frequencyHz = FrequenceMoyenne;
  SetText(Text1[9], Whole(live.pulseCount));
  const int bandBoxes[] = {4, 16, 17};
  if (live.band >= 0 && live.band <= 2) SetText(Text1[18], Text1[bandBoxes[live.band]]->text());
  const bool low = live.curveSegment == 0;
  for (int i : {0, 1}) SetBackground(Text1[i], low ? kGreen : kWhite);
  for (int i : {2, 3}) SetBackground(Text1[i], low ? kWhite : kGreen);
  return result;
}

meter::OperationResult MainScreen::LitSorties() {
  meter::LiveValues live;
  const auto result = meter::ReadOutput(session_.operations(), session_.params(), live);
  if (!result.ok()) return result;
  SetText(Text1[8], live.outputMa ? PatternText(*live.outputMa, 2) : QString("0"));
  sample_.currentMa = static_cast<float>(live.outputMa.value_or(0));
  return result;
}

}  // namespace app
