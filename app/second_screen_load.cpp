// The user screen's start-up, its menus and the end of the program.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "app/about_box.h"
#include "app/combo_list.h"
#include "app/frm_calibration.h"
#include "app/frm_connect.h"
#include "app/frm_production.h"
#include "app/main_screen_actions.h"
#include "app/number_text.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/user_screen_start.h"
#include "config/list_names.h"
#include "meter/firmware_version.h"
#include "meter/units.h"

namespace app {

void StartUserScreen(Session& session) {
  auto* screen = new SecondScreen(session);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  session.openProductionReport = [&session](QWidget* owner) { frmProduction::ShowModal(session, owner); };
  // The device list of the start-up comes first; the screen shows once the
  // meter is read or reported missing.
  screen->Form_Load();
  screen->show();
}

void SecondScreen::Form_Load() {
  auto& s = session_.state;
  s.OnLoad = true;
  mnumaintenance->setVisible(session_.config().IsMaintenanceMode());
  {
    // Filling the list is not a unit change.
    const QSignalBlocker quiet(ComboUnites);
    ComboList units(ComboUnites);
    session_.config().Donne_Liste_Unites_Sortie(meter::kLanguage, config::lists::kFlowUnits, units);
  }
  const int meterUnit = session_.store.Selected("ComboUnites");
  for (auto* label : VolumeUnitLabels) label->setText(ShownEntry("ComboVolume", meterUnit));
  for (auto* label : FlowUnitLabels) label->setText(ShownEntry("ComboUnites", meterUnit));
  VolumePulseWidth->setText(Shown("VolumePulseWidth"));
  VolumeWeight->setText(Shown("VolumeWeight"));
  VolumeWeight->setText(GeneralText(
      meter::ConvertirVolume(NumberOr0(VolumeWeight->text()), s.Code_Unite, s.Code_Unite_Second)));
  if (!s.connected) frmConnect::ShowModal(session_, this);
  LireTous();
  const bool v161 = s.VersionNumerique >= meter::version::k161;
  MinCalibration->setEnabled(v161);
  MaxCalibration->setEnabled(v161);
  UniteAffichee = s.Code_Unite_Second;
  CopyCalibration();
  ShowUnits();
  StartDate->setText(QString::fromStdString(s.DateRazVolume));
  s.OnLoad = false;
}

void SecondScreen::MnuConnect_Click() {
  frmConnect::ShowModal(session_, this);
  Lire_Click();
}

void SecondScreen::mnuApropos_Click() {
  frmAbout::ShowModal(session_, this);
}

void SecondScreen::mnumaintenance_Click() {
  main_.ShowInFront();
}

void SecondScreen::CommandCalibration_Click() {
  // One dialog at a time: a second press brings the open one forward.
  if (calibration_) {
    calibration_->raise();
    calibration_->activateWindow();
    return;
  }
  // Owned by the user screen, so that it stays in front of it.
  calibration_ = new frmCalibration(session_, *this, this);
  calibration_->setAttribute(Qt::WA_DeleteOnClose);
  calibration_->DisplayWarning = true;
  calibration_->show();
}

void SecondScreen::Sortir_Click() {
  close();
}

void SecondScreen::closeEvent(QCloseEvent* event) {
  Quit();
  event->accept();
}

void SecondScreen::Quit() {
  if (ending_) return;
  ending_ = true;
  Timer->stop();
  // The calibration dialog, the About box, the device list, the report and
  // the maintenance screen, whichever are open; then the link session.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // The maintenance screen ends with the program, below.
    const bool maintenance = dynamic_cast<MainScreenActions*>(window) == &main_;
    if (window != this && !maintenance && window->isVisible()) window->close();
  }
  main_.EndProgram();
  session_.usb().UsbClose();
}

}  // namespace app
