// The user screen's reading: the settings and identity fields from the
// parameter images, the live values, the unit change and the range checks.
#include "app/second_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include "app/main_screen_actions.h"
#include "app/number_text.h"
#include "app/session.h"
#include "app/user_meter.h"
#include "app/widget_names.h"
#include "config/message_keys.h"
#include "meter/firmware_version.h"
#include "meter/gestion_date.h"
#include "meter/live_values.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "meter/rounding.h"
#include "meter/units.h"
#include "meter/user_settings.h"
#include "meter/validation.h"

namespace app {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

SecondScreen::SecondScreen(Session& session, QWidget* parent)
    : QMainWindow(parent), session_(session), main_(*session.mainActions) {
  // The control pointers are null until this has run, so it comes before the event filters and the
  // connections.
  BuildWindow();
  viewport_->installEventFilter(this);
  content_->installEventFilter(this);
  ConnectHandlers();
  ConnectValidation();
  session_.userScreen = this;
  // The function captures this screen, so it must not outlive it; the destructor empties it.
  session_.handBackToUserScreen = [this] {
    CopyCalibration();
    ShowUnits();
  };
}

SecondScreen::~SecondScreen() {
  // Destroyed by other means than "Exit": the program ends all the same.
  Quit();
  // Clears the session's entries only while they still belong to this screen, so that one
  // registered later keeps its own.
  if (session_.userScreen == this) {
    session_.userScreen = nullptr;
    session_.handBackToUserScreen = {};
  }
}

void SecondScreen::ConnectHandlers() {
  connect(Lire, &QPushButton::clicked, this, &SecondScreen::Lire_Click);
  connect(Ecrire, &QPushButton::clicked, this, &SecondScreen::Ecrire_Click);
  connect(Sortir, &QPushButton::clicked, this, &SecondScreen::Sortir_Click);
  // This signal also fires when code changes the index, so a unit set by AfficheParams runs the
  // same handler as a choice by the user.
  connect(ComboUnites, &QComboBox::currentIndexChanged, this, &SecondScreen::ComboUnites_Click);
  connect(ResetVolume, &QPushButton::clicked, this, &SecondScreen::ResetVolume_Click);
  connect(DynamicReading, &QCheckBox::toggled, this, &SecondScreen::DynamicReading_Click);
  session_.ConnectTick(Timer, [this] { Timer_Timer(); });
  connect(CommandCalibration, &QPushButton::clicked, this, &SecondScreen::CommandCalibration_Click);
  connect(MnuConnect, &QAction::triggered, this, &SecondScreen::MnuConnect_Click);
  connect(mnuApropos, &QAction::triggered, this, &SecondScreen::mnuApropos_Click);
  connect(mnumaintenance, &QAction::triggered, this, &SecondScreen::mnumaintenance_Click);
  connect(VScroll1, &QScrollBar::valueChanged, this, &SecondScreen::VScroll1_Change);
}

void SecondScreen::ConnectValidation() {
  for (QLineEdit* field :
       {MinCalibration, MaxCalibration, ZeroAdjustOffset, LocalCoef, VolumePulseWidth, VolumeWeight}) {
    // textChanged fires for texts set by code too, so the values filled in by a read are checked
    // like typed ones.
    connect(field, &QLineEdit::textChanged, this, [this, field] {
      const bool valid = Check(field);
      if (valid && (field == LocalCoef || field == ZeroAdjustOffset)) RecalculateFlows();
    });
  }
}

bool SecondScreen::Check(QLineEdit* field) {
  // The range is found by the object name, so a field renamed in the layout without its table
  // entry would pass unchecked.
  const auto range = meter::FindRange(meter::UserRanges(), field->objectName().toStdString());
  if (!range) return true;
  // A range that counts in pulse mode alone does not hold the field back while that mode is off.
  if (range->whenPulseMode && !CheckPulseMode->isChecked()) return true;
  return MarkField(session_, field, message, range->Min, range->Max);
}

void SecondScreen::RecalculateFlows() {
  // From 1.61 on the flows are the meter's own and stay as typed.
  if (session_.state.VersionNumerique >= meter::version::k161 || recalculating_) return;
  recalculating_ = true;
  MinCalibration->setText(GeneralText(DonneMin()));
  MaxCalibration->setText(GeneralText(DonneMax()));
  recalculating_ = false;
}

double SecondScreen::DonneMin() {
  const auto& s = session_.state;
  // Starts from the maintenance screen's text, not from this screen's field, so repeated calls
  // never convert a value that was converted before.
  return meter::ConvertirDebit(NumberOr0(Shown("MinCalibration")), s.Code_Unite, s.Code_Unite_Second);
}

double SecondScreen::DonneMax() {
  const auto& s = session_.state;
  return meter::ConvertirDebit(NumberOr0(Shown("MaxCalibration")), s.Code_Unite, s.Code_Unite_Second);
}

double SecondScreen::TimeCoef(int position) const {
  // Covers the -1 of a list without a selection as well as a position past the end.
  // ShowPulseWeight takes the 0 as "no coefficient".
  if (position < 0 || position >= session_.store.Count("ComboCoef")) return 0;
  return NumberOr0(ShownEntry("ComboCoef", position));
}

QString SecondScreen::Shown(std::string_view name) const {
  return Q(session_.store.Text(name));
}

QString SecondScreen::ShownEntry(std::string_view list, int index) const {
  return Q(session_.store.Entry(list, index));
}

meter::OperationResult SecondScreen::AfficheParams(bool read) {
  auto& s = session_.state;
  if (read) {
    const auto result = main_.LectureParams();
    if (!result.ok()) return result;
  }
  const auto& block = session_.params();
  // Comes before the fields are filled: a changed index runs ComboUnites_Click, which converts the
  // texts standing there. After the fill it would convert the fresh values once more.
  if (s.Code_Unite_Second >= 0 && s.Code_Unite_Second < ComboUnites->count()) {
    ComboUnites->setCurrentIndex(s.Code_Unite_Second);
  }
  // A block without a version leaves the last known one in place, and that one then chooses the
  // layout below.
  if (const auto version = meter::VersionNumerique(block)) s.VersionNumerique = *version;
  const bool v161 = s.VersionNumerique >= meter::version::k161;
  int offsetWord = 0;
  if (v161) {
    MinCalibration->setText(PatternText(block.LitFloatParams(meter::pm::kFlowAt4mA), 2));
    MaxCalibration->setText(PatternText(block.LitFloatParams(meter::pm::kFlowAt20mA), 2));
    // The single widened to double: a stored 1.1 shows all the digits it has.
    LocalCoef->setText(GeneralText(block.LitFloatParams(meter::pm::kGainRatio)));
    offsetWord = block.LitMotParams(meter::pm::kZeroAdjust);
  } else {
    LocalCoef->setText(PatternText(block.LitFloatParams(meter::pm::kGainRatioOld), 4));
    // The shown text decides, not the stored number: a gain that reads as zero is shown as 1.
    if (NumberOr0(LocalCoef->text()) == 0) LocalCoef->setText("1");
    // Filled here as well, because RecalculateFlows runs only when the text of the gain or the
    // zero adjust changes and passes its check.
    MinCalibration->setText(GeneralText(DonneMin()));
    MaxCalibration->setText(GeneralText(DonneMax()));
    offsetWord = block.LitMotParams(meter::pm::kZeroAdjustOld);
  }
  ZeroAdjustOffset->setText(PatternText(meter::M_Vers_Ma(offsetWord, 0), 2));
  NumeroSerie->setText(QString::number(block.ReadLongParams(meter::pm::kSerialNumber)));
  // Set before the pulse fields are filled, because Check looks at this box when their texts
  // change.
  CheckPulseMode->setChecked(
      (block.ReadByteParams(meter::pm::kOutputConfig) & meter::pm::kOutputConfigPulseBit) != 0);
  ShowPulseWeight();
  VolumePulseWidth->setText(QString::number(block.LitMotParams(meter::pm::kPulseWidth)));
  Version->setText(Q(meter::VersionText(block)));
  MinCalibration->setEnabled(v161);
  MaxCalibration->setEnabled(v161);
  DateProgrammation->setText(Q(meter::TexteDateHeure(block.ReadLongParams(meter::pm::kModificationDate))));
  StartDate->setText(Q(s.DateRazVolume));
  return {};
}

void SecondScreen::ShowPulseWeight() {
  const auto& block = session_.params();
  const double factor = block.ReadLongParams(meter::pm::kPulseFactor);
  // The bare factor stands in the field first and stays there when the unit has no coefficient or,
  // in the meter's own unit, when no weight can be worked out.
  VolumeWeight->setText(QString::number(static_cast<qint64>(factor)));
  double min = NumberOr0(Shown("MinCalibration"));
  double max = NumberOr0(Shown("MaxCalibration"));
  const int user = ComboUnites->currentIndex();
  const int meterUnit = session_.store.Selected("ComboUnites");
  // Both are positions in the same order of units: the one chosen here and the one the maintenance
  // screen has selected.
  if (user == meterUnit) {
    if (const auto weight = meter::PulseWeightFromFactor(factor, TimeCoef(user), min, max)) {
      // Only in the meter's own unit is the weight rounded to a whole number; for another unit the
      // flow range is converted first and the result is shown without this rounding.
      VolumeWeight->setText(QString::number(static_cast<qint64>(meter::RoundHalfEven(*weight))));
    }
    return;
  }
  const double c = TimeCoef(user);
  if (c == 0) return;
  min = meter::ConvertirDebit(min, meterUnit, user);
  max = meter::ConvertirDebit(max, meterUnit, user);
  VolumeWeight->setText(GeneralText(*meter::PulseWeightFromFactor(factor, c, min, max)));
}

bool SecondScreen::LireTous() {
  const auto result = Reread();
  if (result.ok()) return true;
  // Busy does not count as a failure: no message appears and Reread leaves the dynamic reading
  // running, so the next tick tries again.
  if (result.busy()) return false;
  session_.Report(result);
  return false;
}

meter::OperationResult SecondScreen::Reread() {
  const auto result = RereadScreen();
  // Every read that stands for "Read Parameters" (the update's and the
  // calibration dialog's too) stops the dynamic reading when it fails, so
  // that the next tick does not say the same failure again.
  if (!result.ok() && !result.busy()) StopDynamicReading();
  return result;
}

meter::OperationResult SecondScreen::RereadScreen() {
  // Lives until the function returns, so it covers every early return as well.
  Session::BusyScope busy(session_);
  auto result = AfficheParams(true);
  if (!result.ok()) return result;
  result = LectureVariables();
  // Must follow LectureVariables, which starts a new sample; LitSorties adds the current, the flow
  // and the volume to it.
  if (result.ok()) result = LitSorties();
  // These send nothing: after a good block read they run even when the live
  // values could not be read.
  CopyCalibration();
  ShowUnits();
  StartDate->setText(Q(session_.state.DateRazVolume));
  return result;
}

void SecondScreen::Lire_Click() {
  // Override cursors are stacked, so each one set needs exactly one restore. LireTous reports
  // failures through its result, so the restore is reached after a failed read too.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LireTous();
  QApplication::restoreOverrideCursor();
}

meter::OperationResult SecondScreen::LectureVariables() {
  meter::LiveValues live;
  const auto result = meter::ReadMeasures(session_.operations(), session_.params(), live);
  if (!result.ok()) return result;
  FrequenceMoyenne = static_cast<float>(live.frequencyHz);
  EcartType = static_cast<float>(live.standardDeviation);
  Text1[6]->setText(PatternText(FrequenceMoyenne, 2));
  // Starting from an empty sample keeps the output values of the previous reading out of this one.
  sample_ = trend::Sample{};
  sample_.frequencyHz = FrequenceMoyenne;
  // Stored with the sample because the flow is a bare number whose unit may change between
  // readings. No selection, -1, fits the type as well.
  sample_.flowUnit = static_cast<std::int8_t>(ComboUnites->currentIndex());
  return result;
}

meter::OperationResult SecondScreen::LitSorties() {
  const auto& block = session_.params();
  auto& operations = session_.operations();
  meter::LiveValues live;
  auto result = meter::ReadOutput(operations, block, live);
  if (!result.ok()) return result;
  // A value the meter layer did not deliver is shown as 0, and the sample gets 0 for it too.
  Text1[8]->setText(live.outputMa ? PatternText(*live.outputMa, 2) : QString("0"));
  Flow->setText(live.flow ? PatternText(*live.flow, 2) : QString("0"));
  sample_.currentMa = static_cast<float>(live.outputMa.value_or(0));
  sample_.flow = static_cast<float>(live.flow.value_or(0));
  // Takes the coefficient of the meter's own unit; the change to the customer's unit follows
  // separately below.
  result = meter::ReadTotalVolume(operations, block, TimeCoef(session_.store.Selected("ComboUnites")), live);
  if (!result.ok()) return result;
  if (live.volume) Volume->setText(PatternText(*live.volume, 2));
  // Converts the text of the field, so the result rests on the figure as shown rather than on the
  // full live value.
  const double shown = meter::ConvertirVolume(NumberOr0(Volume->text()), session_.state.Code_Unite,
                                              ComboUnites->currentIndex());
  Volume->setText(PatternText(shown, 2));
  sample_.volume = static_cast<float>(shown);
  return result;
}

void SecondScreen::CopyCalibration() {
  for (int i = 0; i < 3; ++i) {
    ValeurCalibration[i]->setText(Shown(Indexed("ValeurCalibration", i).toStdString()));
    ValeurHz[i]->setText(Shown(Indexed("ValeurHz", i).toStdString()));
  }
}

void SecondScreen::ShowUnits() {
  // Any position but the first of the metric list, none included, means the
  // metric table.
  const bool metric = session_.store.Selected("ComboEquipementsEU") != 0;
  LabelUnits->setText(
      Q(session_.LookupMessage(metric ? config::keys::kMetricUnits : config::keys::kUsUnits)));
  Description->setText(Q(session_.store.SelectedEntry(metric ? "ComboEquipementsEU" : "ComboEquipementsUS")));
}

void SecondScreen::ComboUnites_Click() {
  const int n = ComboUnites->currentIndex();
  // Qt reports -1 when the list is emptied or loses its selection; there is no unit to convert to
  // then.
  if (n < 0) return;
  auto& s = session_.state;
  for (auto* label : VolumeUnitLabels) label->setText(ShownEntry("ComboVolume", n));
  for (auto* label : FlowUnitLabels) label->setText(ComboUnites->itemText(n));
  // Set before DonneMin and DonneMax are called below, since they convert to this unit.
  s.Code_Unite_Second = static_cast<std::int16_t>(n);
  // Converts from the unit the texts are in now. Going from unit 0 to 2 converts 0 to 2; a later
  // change to 1 converts 2 to 1, not 0 to 1.
  const auto convert = [this, n](QLineEdit* field) {
    field->setText(GeneralText(meter::ConvertirDebit(NumberOr0(field->text()), UniteAffichee, n)));
  };
  convert(MinCalibration);
  convert(MaxCalibration);
  for (auto* point : ValeurCalibration) convert(point);
  // Below 1.61 the two flows are worked out anew from the maintenance screen, which replaces the
  // texts just converted.
  if (s.VersionNumerique < meter::version::k161) {
    MinCalibration->setText(GeneralText(DonneMin()));
    MaxCalibration->setText(GeneralText(DonneMax()));
  }
  VolumeWeight->setText(
      GeneralText(meter::ConvertirVolume(NumberOr0(VolumeWeight->text()), UniteAffichee, n)));
  // Changed last, because every conversion above still needs the old unit as its source.
  UniteAffichee = s.Code_Unite_Second;
}

void SecondScreen::StopDynamicReading() {
  Timer->stop();
  // Clearing a set box fires toggled and so runs DynamicReading_Click, which merely stops the
  // timer again.
  DynamicReading->setChecked(false);
}

void SecondScreen::DynamicReading_Click() {
  if (!DynamicReading->isChecked()) {
    Timer->stop();
    return;
  }
  // The first reading is taken at once instead of one timer interval later.
  if (LireTous()) RecordTrend();
  // A read that failed has cleared the box already.
  if (DynamicReading->isChecked()) Timer->start();
}

void SecondScreen::RecordTrend() {
  // The time is that of the hand-over, after the values have arrived, not that of the start of the
  // read.
  sample_.timeMs = QDateTime::currentMSecsSinceEpoch();
  session_.RecordTrend(sample_);
}

void SecondScreen::Timer_Timer() {
  if (session_.config().IsMaintenanceMode()) main_.HideScreen();
  if (LireTous()) RecordTrend();
}

void SecondScreen::VScroll1_Change() {
  // A scroll value of 120 puts the content at -120, so its upper 120 pixels lie outside the
  // viewport.
  content_->move(0, -VScroll1->value());
}

void SecondScreen::UpdateScrollRange() {
  // Never narrower than the captions need: a clipped caption reads wrong.
  content_->resize(std::max(viewport_->width(), content_->sizeHint().width()), content_->sizeHint().height());
  // A content 900 high in a viewport of 600 gives a range of 0 to 300. One that fits gives 0,
  // which disables the bar.
  const int hidden = std::max(0, content_->height() - viewport_->height());
  VScroll1->setRange(0, hidden);
  VScroll1->setPageStep(std::max(1, viewport_->height()));
  VScroll1->setEnabled(hidden > 0);
  // Called directly because valueChanged stays silent when the new range leaves the value as it
  // was.
  VScroll1_Change();
}

void SecondScreen::FitToContent() {
  const int wanted = content_->sizeHint().width() + VScroll1->sizeHint().width();
  // Widens but never narrows, so a width chosen by the user stays as long as the frames fit.
  if (width() < wanted) resize(wanted, height());
  UpdateScrollRange();
}

bool SecondScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_ && event->type() == QEvent::Resize) UpdateScrollRange();
  // Texts set by a read, and the fonts that the window system settles after
  // the first show, may widen the frames.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    // The filter sees the request before content_ does. Queued, the fit runs after the layout has
    // handled it and reads the new size hint.
    QMetaObject::invokeMethod(this, &SecondScreen::FitToContent, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace app
