// The maintenance screen: construction, start-up, menus, buttons and the
// continuous reading.
#include "app/main_screen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/about_box.h"
#include "app/calibration_chart.h"
#include "app/click_label.h"
#include "app/combo_list.h"
#include "app/frm_connect.h"
#include "app/session.h"
#include "app/window_close.h"
#include "config/list_names.h"
#include "config/message_keys.h"

namespace app {

// Runs the maintenance screen from construction to shutdown. The constructor registers the screen
// in the session, builds the controls and then connects them, an order the connections depend on
// because they use the control pointers. A click on Lire, a new connection, the continuous reading
// box and the timer tick end up in LectureComplete, which runs three reads in sequence and stops
// at the first that fails. Leaving through Sortir_Click publishes the screen to the store first,
// and ends the program only when no user screen exists.
MainScreen::MainScreen(Session& session, QWidget* parent) : QMainWindow(parent), session_(session) {
  session_.mainWindow = this;
  session_.mainActions = this;
  BuildWindow();
  ConnectStore();
  ConnectHandlers();
  ConnectCalibration();
  ConnectValidation();
}

// Each pointer is cleared only while it still names this object, so a screen registered later
// keeps its place in the session.
MainScreen::~MainScreen() {
  if (session_.mainWindow == this) session_.mainWindow = nullptr;
  if (session_.mainActions == this) session_.mainActions = nullptr;
}

void MainScreen::ConnectHandlers() {
  connect(Lire, &QPushButton::clicked, this, &MainScreen::Lire_Click);
  connect(Ecrire, &QPushButton::clicked, this, &MainScreen::Ecrire_Click);
  connect(Raz, &QPushButton::clicked, this, &MainScreen::Raz_Click);
  connect(WriteSerialNumber, &QPushButton::clicked, this, &MainScreen::WriteSerialNumber_Click);
  connect(LectureContinu, &QCheckBox::toggled, this, &MainScreen::LectureContinu_Click);
  session_.ConnectTick(Timer, [this] { Timer_Timer(); });
  connect(Sortir, &QPushButton::clicked, this, &MainScreen::Sortir_Click);
  connect(Rapport, &QPushButton::clicked, this, &MainScreen::Rapport_Click);
  connect(MnuConnect, &QAction::triggered, this, &MainScreen::MnuConnect_Click);
  connect(mnuApropos, &QAction::triggered, this, &MainScreen::mnuApropos_Click);
}

void MainScreen::Form_Load() {
  auto& state = session_.state;
  // Raised before the first setText below, since filling a control from the program runs its
  // handler just as a user's change does.
  state.OnLoad = true;                      // 1
  EnableCloseButton(this, false);           // 2
  // Replaces the 16 and 17 given by the layout: from here on the Tag of these two lists is the
  // "1"/"0" switch that holds their handlers back.
  ComboTaille[0]->setProperty("Tag", "0");  // 3
  ComboTaille[1]->setProperty("Tag", "0");
  CoupureTresBasse->setText("20");  // 4
  CoupureBasse->setText("50");
  CoupureHaute->setText("150");
  FillConversionTables();                                                                     // 5
  state.connected = false;                                                                    // 6
  Donne_Liste_Unites_Sortie(config::keys::kEnglish, config::lists::kFlowUnits, ComboUnites);  // 7
  Donne_Liste_Unites_Sortie(config::keys::kEnglish, config::lists::kVolumeUnits, ComboVolume);
  Donne_Liste_Unites_Sortie(config::keys::kEnglish, config::lists::kTimeCoefs, ComboCoef);
  FillValveLists();             // 8
  state.Code_Unite_Second = 0;  // 9
  FillSizeLists();              // 10
  ReportEmptySizeLists();       // 11
  LoadStartRow();               // 12
  SelectEntry(ComboUnites, 0);
  TChart1->Prepare();                                                    // 13
  FrameSerialNumber->setVisible(session_.config().IsMaintenanceMode());  // 14
  Rapport->setVisible(true);
  LectureContinu->setChecked(false);
}

void MainScreen::Donne_Liste_Unites_Sortie(const std::string& language, const std::string& listName,
                                           QComboBox* list) {
  ComboList target = ListOf(list);
  session_.config().Donne_Liste_Unites_Sortie(language, listName, target);
}

void MainScreen::SelectEntry(QComboBox* list, int index) {
  app::SelectEntry(list, index);
}

void MainScreen::Lire_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LectureComplete();
  QApplication::restoreOverrideCursor();
}

bool MainScreen::LectureComplete() {
  Session::BusyScope busy(session_);
  auto result = LectureParams();
  if (result.ok()) result = LectureVariables();
  if (result.ok()) result = LitSorties();
  if (result.ok()) return true;
  // A busy link is not treated as an error: nothing is reported, the box stays ticked and a
  // running timer tries again at its next tick.
  if (result.busy()) return false;
  // Unticking a ticked box runs LectureContinu_Click, which stops the timer; the explicit stop
  // below covers a box that was already clear, where no signal is sent. Both come before the
  // report, so continuous reading is already off while it runs.
  LectureContinu->setChecked(false);
  Timer->stop();
  session_.Report(result);
  return false;
}

void MainScreen::LectureContinu_Click() {
  if (LectureContinu->isChecked()) {
    if (LectureComplete()) RecordTrend();
    // The reading may have failed and cleared the box already.
    if (LectureContinu->isChecked()) Timer->start();
  } else {
    Timer->stop();
  }
}

void MainScreen::Timer_Timer() {
  if (LectureComplete()) RecordTrend();
}

void MainScreen::RecordTrend() {
  sample_.timeMs = QDateTime::currentMSecsSinceEpoch();
  session_.RecordTrend(sample_);
}

void MainScreen::Sortir_Click() {
  // The user screen takes the calibration and the units back from the store.
  PublishAll();
  if (session_.handBackToUserScreen) session_.handBackToUserScreen();
  hide();
  // Without a user screen the maintenance screen is the program's only
  // window, and leaving it ends the program.
  if (session_.userScreen == nullptr) EndProgram();
}

void MainScreen::EndProgram() {
  // Must precede close(): closeEvent refuses to close while the close button is disabled, as
  // Form_Load leaves it, unless this flag is set.
  ending_ = true;
  Timer->stop();
  TimerCalibration->stop();
  session_.usb().UsbClose();
  close();
  // Closing the window does not end the event loop, because main turns off quitting on the last
  // closed window.
  QCoreApplication::quit();
}

void MainScreen::MnuConnect_Click() {
  frmConnect::ShowModal(session_, this);
  // After a timeout the connected flag keeps its earlier value and no read is tried.
  if (session_.state.TimeOut) return;
  session_.state.connected = true;
  Lire_Click();
}

void MainScreen::mnuApropos_Click() {
  frmAbout::ShowModal(session_, this);
}

void MainScreen::Rapport_Click() {
  if (session_.openProductionReport) session_.openProductionReport(this);
}

void MainScreen::closeEvent(QCloseEvent* event) {
  if (!ending_ && !CloseButtonEnabled(this)) {
    event->ignore();
    return;
  }
  Timer->stop();
  TimerCalibration->stop();
  session_.usb().UsbClose();
  QMainWindow::closeEvent(event);
}

}  // namespace app
