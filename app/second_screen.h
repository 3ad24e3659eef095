#pragma once
// SecondScreen, the user screen: the window the customer works with. It holds
// no settings of its own: it takes them from the parameter images after a
// read, from the session state and from the maintenance screen's calibration
// frame, and writes them back through the write image. Which bytes hold the
// output settings depends on the firmware: from 1.61 on the flows at 4 mA and
// 20 mA are stored and editable; below, the two fields only show the
// calibration range in the customer's unit.
#include <QMainWindow>

#include <QPointer>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include "meter/operation_result.h"
#include "meter/recorded_change.h"

#include "trend/sample.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;

namespace app {

class MainScreenActions;
class Session;
class frmCalibration;

class SecondScreen : public QMainWindow {
  Q_OBJECT
 public:
  explicit SecondScreen(Session& session, QWidget* parent = nullptr);
  ~SecondScreen() override;

  // Start-up of the user screen: the lists, the copies from the maintenance
  // screen, the device list when no meter is connected, the first read.
  void Form_Load();

  // Reads the meter (when `read`) and fills the settings and identity fields;
  // after a failed read nothing changes.
  meter::OperationResult AfficheParams(bool read);
  // Reads the meter and fills the whole screen, live values included; a
  // failure stops the dynamic reading and is said once.
  // false when the read failed (said once) or found the link busy.
  bool LireTous();
  // LireTous without the message, for a caller that says more about it; a
  // failure stops the dynamic reading all the same.
  meter::OperationResult Reread();
  // The flow range of the maintenance screen in the customer's unit.
  double DonneMin();
  double DonneMax();
  meter::OperationResult LectureVariables();
  meter::OperationResult LitSorties();
  // The three calibration points, the units label and the description, as
  // the maintenance screen shows them.
  void CopyCalibration();
  void ShowUnits();
  // Widens the window to what its frames need.
  void FitToContent();

  // --- Output parameters ---
  QGroupBox* FrameOutput = nullptr;
  QComboBox* ComboUnites = nullptr;
  QLineEdit* MinCalibration = nullptr;
  QLineEdit* MaxCalibration = nullptr;
  QLineEdit* ZeroAdjustOffset = nullptr;
  QLineEdit* LocalCoef = nullptr;
  QCheckBox* CheckPulseMode = nullptr;
  QLineEdit* VolumeWeight = nullptr;
  QLineEdit* VolumePulseWidth = nullptr;
  // Beside the two flow-range fields and Flow; beside Volume and VolumeWeight (hidden).
  std::array<QLabel*, 3> FlowUnitLabels{};
  std::array<QLabel*, 2> VolumeUnitLabels{};
  // --- Measures ---
  std::array<QLineEdit*, 9> Text1{};  // Text1(6) frequency average, Text1(8) output current
  QLineEdit* Flow = nullptr;
  QLineEdit* Volume = nullptr;
  QLineEdit* StartDate = nullptr;
  QPushButton* ResetVolume = nullptr;
  QCheckBox* DynamicReading = nullptr;
  // --- Calibration points ---
  std::array<QLineEdit*, 3> ValeurCalibration{};
  std::array<QLineEdit*, 3> ValeurHz{};
  QPushButton* CommandCalibration = nullptr;
  // --- Identity ---
  QLabel* NumeroSerie = nullptr;
  QLabel* Version = nullptr;
  QLabel* LabelUnits = nullptr;
  QLabel* Description = nullptr;
  QLabel* DateProgrammation = nullptr;
  QLabel* message = nullptr;
  // --- Buttons, menus, timer, scroll bar ---
  QPushButton* Lire = nullptr;
  QPushButton* Ecrire = nullptr;
  QPushButton* Sortir = nullptr;
  QTimer* Timer = nullptr;
  QAction* MnuConnect = nullptr;
  QAction* mnuApropos = nullptr;
  QAction* mnumaintenance = nullptr;
  QAction* nmuBootLoad = nullptr;
  QScrollBar* VScroll1 = nullptr;

  // The flow unit in which the flow fields are expressed now.
  std::int16_t UniteAffichee = 0;
  // The live values of the user screen.
  float FrequenceMoyenne = 0;
  float EcartType = 0;

 public slots:
  void Lire_Click();
  void Ecrire_Click();
  void ComboUnites_Click();
  void ResetVolume_Click();
  void DynamicReading_Click();
  void Timer_Timer();
  void CommandCalibration_Click();
  void Sortir_Click();
  void MnuConnect_Click();
  void mnuApropos_Click();
  void mnumaintenance_Click();
  void VScroll1_Change();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void BuildMenus();
  QWidget* BuildOutput();
  QWidget* BuildMeasures();
  QWidget* BuildPoints();
  QWidget* BuildIdentity();
  QWidget* BuildButtons();
  void ConnectHandlers();
  void ConnectValidation();
  void UpdateScrollRange();

  // Handlers of the typed fields: the range check, and below 1.61 the
  // recalculation of the flow range.
  bool Check(QLineEdit* field);
  void RecalculateFlows();
  void StopDynamicReading();
  // The reading of Reread: the block, then the live values; the points, the
  // units and the start date follow any good block read.
  meter::OperationResult RereadScreen();
  // Hands the live values of a reading tick to the trend.
  void RecordTrend();
  // The output settings of a write, worked out before anything is sent so
  // that a value that does not fit its field stops the write whole.
  struct OutputPlan {
    bool v161 = false;            // the layout of firmware 1.61 and later
    bool numericOutputs = false;  // the output fields are numeric: scale and zero adjust go out
    double gain = 1;
    double offset = 0;
    std::int32_t pulseFactor = 0;  // pulse-output factor
    double pulseWidth = 0;         // pulse width
    std::string error;             // why nothing can be written
  };
  OutputPlan PlanOutputs();
  // The output settings into the write image.
  void WriteOutputs(const OutputPlan& plan);
  // "Write Parameters" from the fresh read to the read that shows the result.
  meter::RecordedOutcome WriteParameters(const OutputPlan& plan);
  // The pulse weight shown for the stored pulse-output factor.
  void ShowPulseWeight();
  double TimeCoef(int position) const;
  // What the maintenance screen shows in the control `name`, or in entry
  // `index` of its list `list`, from the session's store.
  QString Shown(std::string_view name) const;
  QString ShownEntry(std::string_view list, int index) const;
  // Ends the program: every other window and the link session close.
  void Quit();

  Session& session_;
  MainScreenActions& main_;
  QWidget* content_ = nullptr;
  QWidget* viewport_ = nullptr;
  bool recalculating_ = false;  // re-entry guard of the flow-range recalculation below 1.61
  bool ending_ = false;
  QPointer<frmCalibration> calibration_;
  trend::Sample sample_;  // the live values of the last reading
};

}  // namespace app
