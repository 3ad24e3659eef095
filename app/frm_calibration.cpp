#include "app/frm_calibration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>

#include "app/combo_list.h"
#include "app/main_screen_actions.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/widget_names.h"
#include "config/message_keys.h"
#include "meter/dorvane.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"

namespace app {

frmCalibration::frmCalibration(Session& session, SecondScreen& userScreen, QWidget* parent)
    : QDialog(parent), session_(session), main_(*session.mainActions), user_(userScreen) {
  // The dialog starts from the maintenance screen's lists as they stand.
  main_.TellStore();
  BuildWindow();
  Form_Load();
}

void frmCalibration::BuildWindow() {
  setObjectName("frmCalibration");
  setWindowTitle("TARNEX R310 Dorvane - Calibration");
  for (int i = 0; i < 2; ++i) {
    Table[i] = new QRadioButton(this);
    Table[i]->setObjectName(QString("Table_%1").arg(i));
    ComboTaille[i] = new QComboBox(this);
    ComboTaille[i]->setObjectName(QString("ComboTaille_%1").arg(i));
    ComboTaille[i]->setMinimumWidth(140);
    MarkSorted(ComboTaille[i]);
  }
  ComboEquipementsEU = new QComboBox(this);
  ComboEquipementsEU->setObjectName("ComboEquipementsEU");
  ComboEquipementsUS = new QComboBox(this);
  ComboEquipementsUS->setObjectName("ComboEquipementsUS");
  for (auto* valves : {ComboEquipementsEU, ComboEquipementsUS}) valves->setMinimumWidth(220);
  LabelSize = new QLabel("Size", this);
  LabelValve = new QLabel("Valve Type", this);
  LabelValve->setObjectName("LabelValve");
  Command1 = new QPushButton("Write Calibration", this);
  Command1->setObjectName("Command1");
  Sortir = new QPushButton("Exit", this);
  Sortir->setObjectName("Sortir");

  auto* grid = new QGridLayout(this);
  auto* options = new QHBoxLayout;
  options->addWidget(Table[0]);
  options->addWidget(Table[1]);
  grid->addLayout(options, 0, 0, 1, 2);
  grid->addWidget(LabelSize, 1, 0);
  grid->addWidget(LabelValve, 2, 0);
  // The metric and the US pair share their cells; only one pair is shown.
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(ComboTaille[i], 1, 1);
    grid->addWidget(Valves(i), 2, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addStretch();
  buttons->addWidget(Sortir);
  grid->addLayout(buttons, 3, 0, 1, 2);

  connect(Table[0], &QRadioButton::clicked, this, [this] { Table_Click(0); });
  connect(Table[1], &QRadioButton::clicked, this, [this] { Table_Click(1); });
  for (int i = 0; i < 2; ++i) {
    connect(ComboTaille[i], &QComboBox::currentIndexChanged, this, [this, i] { ComboTaille_Click(i); });
  }
  connect(ComboEquipementsEU, &QComboBox::currentIndexChanged, this,
          &frmCalibration::ComboEquipementsEU_Click);
  connect(ComboEquipementsUS, &QComboBox::currentIndexChanged, this,
          &frmCalibration::ComboEquipementsUS_Click);
  connect(Command1, &QPushButton::clicked, this, &frmCalibration::Command1_Click);
  connect(Sortir, &QPushButton::clicked, this, &frmCalibration::Sortir_Click);
}

void frmCalibration::Form_Load() {
  SetTag(ComboTaille[0], "0");
  SetTag(ComboTaille[1], "0");
  Table[1]->setText(QString::fromStdString(session_.LookupMessage(config::keys::kUsUnits)));
  Table[0]->setText(QString::fromStdString(session_.LookupMessage(config::keys::kMetricUnits)));
  LoadSide(true);
  // The metric positions are taken only now: the US side's selections have
  // been mirrored into the maintenance screen meanwhile.
  LoadSide(false);
  const int shown = session_.store.Selected("ComboEquipementsUS") > 0 ? 1 : 0;
  Table[shown]->setChecked(true);
  ShowTable(shown);
}

void frmCalibration::LoadSide(bool US) {
  const int t = US ? 1 : 0;
  const auto& store = session_.store;
  const int a = store.Selected(US ? "ComboEquipementsUS" : "ComboEquipementsEU");
  const int c = store.Selected(Indexed("ComboTaille", t).toStdString());
  {
    const QSignalBlocker quietSizes(ComboTaille[t]);
    const QSignalBlocker quietValves(Valves(t));
    AfficheComboTaille(US, true, "");
    ComboList valves(Valves(t));
    session_.tables().DonneListeEquipements(US, true, valves, "",
                                            store.SelectedEntry(Indexed("ComboTaille", t).toStdString()));
  }
  if (c != 0 && a != 0) {
    SelectEntry(ComboTaille[t], c);
    SelectEntry(Valves(t), a);
  }
}

bool frmCalibration::AfficheComboTaille(bool US, bool Construit, const std::string& NomFeuille) {
  return app::AfficheComboTaille(session_.tables(), ComboTaille[US ? 1 : 0], US, Construit, NomFeuille);
}

void frmCalibration::ShowTable(int index) {
  for (int i = 0; i < 2; ++i) {
    ComboTaille[i]->setVisible(i == index);
    Valves(i)->setVisible(i == index);
  }
}

void frmCalibration::Table_Click(int index) {
  if (TagNumber(ComboTaille[index]) != 0) return;
  ShowTable(index);
}

void frmCalibration::ComboTaille_Click(int index) {
  QComboBox* sizes = ComboTaille[index];
  if (TagNumber(sizes) == 0) {
    QComboBox* valves = Valves(index);
    const int a = valves->currentIndex();
    {
      const QSignalBlocker quiet(valves);
      ComboList list(valves);
      session_.tables().DonneListeEquipements(index == 1, true, list, "", SelectedText(sizes));
    }
    if (a == 0) {
      SetTag(valves, "1");
      SelectEntry(valves, 0);
      SetTag(valves, "0");
    }
  }
  MirrorSelections();
}

void frmCalibration::MirrorSelections() {
  main_.SelectListEntry("ComboEquipementsUS", ComboEquipementsUS->currentIndex());
  main_.SelectListEntry("ComboTaille_1", ComboTaille[1]->currentIndex());
  main_.SelectListEntry("ComboEquipementsEU", ComboEquipementsEU->currentIndex());
  main_.SelectListEntry("ComboTaille_0", ComboTaille[0]->currentIndex());
}

void frmCalibration::ValveClick(bool US) {
  main_.PickListEntry(US ? "ComboEquipementsUS" : "ComboEquipementsEU", Valves(US ? 1 : 0)->currentIndex());
}

void frmCalibration::ComboEquipementsEU_Click() {
  ValveClick(false);
}
void frmCalibration::ComboEquipementsUS_Click() {
  ValveClick(true);
}

bool frmCalibration::Refused() {
  const auto refuse = [this](const char* key) {
    session_.Say(session_.LookupMessage(key), kAppTitle, platform::Icon::Critical);
    return true;
  };
  if (ComboTaille[0]->currentIndex() <= 0 && ComboTaille[1]->currentIndex() <= 0) {
    return refuse(config::keys::kSelectSize);
  }
  if (ComboEquipementsEU->currentIndex() <= 0 && ComboEquipementsUS->currentIndex() <= 0) {
    return refuse(config::keys::kSelectValveType);
  }
  return false;
}

void frmCalibration::Command1_Click() {
  if (Refused()) return;
  // The write sends the images of the last read. They must hold this meter's
  // block: after a failed read of another meter they still hold the previous
  // meter's, and writing them would give this meter its settings (and the
  // backup would be of the wrong block).
  if (!main_.BlockReadFromMeter()) {
    failed_ = true;
    Finish();
    return;
  }
  if (DisplayWarning) {
    const std::string question = session_.LookupMessage(config::keys::kConfirmCalibration) + "\r\n\r\n" +
                                 session_.LookupMessage(config::keys::kCalibrationDuration);
    if (session_.Say(question, kAppTitle, platform::Icon::None, platform::Buttons::YesNo) !=
        platform::Answer::Yes) {
      Sortir->setEnabled(true);
      return;
    }
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Sortir->setEnabled(false);
  WriteCalibration();
  Sortir->setEnabled(true);
  QApplication::restoreOverrideCursor();
  Finish();
}

void frmCalibration::WriteCalibration() {
  Session::BusyScope busy(session_);
  // A reading tick during the question may have failed since.
  if (!main_.BlockReadFromMeter()) {
    failed_ = true;
    return;
  }
  user_.LocalCoef->setText("1");
  user_.ZeroAdjustOffset->setText("0");
  auto& block = session_.params();
  // Whatever the firmware: the later layout's gain ratio and zero adjust.
  block.EcritFloatParams(meter::pm::kGainRatio, 1.0);
  block.EcritMotParams(meter::pm::kZeroAdjust, meter::Ma_Vers_M(0, 0));
  const bool override = session_.store.Checked("CheckOverride");
  // A frame value that does not fit its parameter is marked and reported by
  // the writer, and nothing goes to the meter.
  auto& operations = session_.operations();
  // The backup is the block of the last read, which this write starts from.
  const auto outcome = session_.RecordChange(meter::operation::kCalibrationDialog, [&] {
    auto written = main_.WriteCalibrationRecorded(override);
    auto& result = written.result;
    if (result.ok()) {
      result = operations.Calibration(meter::CalibrationFrame(
          override ? meter::CalibrationFunction::WriteKept : meter::CalibrationFunction::WriteCaptured));
    }
    if (result.ok()) result = operations.Reset();
    return written;
  });
  session_.usb().UsbClose();
  // A refused field was said by the writer; a backup that could not be
  // written stopped the change.
  if (outcome.result.busy()) return;
  if (!outcome.ran()) {
    session_.Report(outcome);
    failed_ = true;
    return;
  }
  auto result = outcome.result;
  // The meter took the write but holds other bytes: the closing read shows
  // what it holds, not the gain 1 and zero adjust 0 put on the screen for the
  // write. (A reply that made no sense would only make no sense again.)
  const bool readWhenClosing = result.outcome == meter::Outcome::NotVerified;
  if (result.ok()) {
    session_.clock().pause(std::chrono::milliseconds(3000));
    result = main_.LectureParams();
  }
  if (result.ok()) {
    user_.CopyCalibration();
    user_.ShowUnits();
    result = user_.Reread();
    user_.CopyCalibration();
  }
  // One message for a failure, and no reading afterwards to say it again.
  if (!session_.Report(result)) {
    failed_ = !readWhenClosing;
    return;
  }
  session_.Say(session_.LookupMessage(config::keys::kCalibrationDone), kAppTitle,
               platform::Icon::Information);
}

void frmCalibration::Finish() {
  if (finishing_) return;
  finishing_ = true;
  close();
  if (!failed_) user_.LireTous();
}

void frmCalibration::Sortir_Click() {
  Finish();
}

}  // namespace app
