#pragma once
// MainScreen, the maintenance screen. Built first and kept for the whole run:
// its controls are the program's store of the meter's settings (reading sets
// their texts, writing takes the texts back), so other windows read and write
// them by name. Controls keep the meter's screen names; a control array
// Text1(4) is Text1[4] with the object name "Text1_4", and each control's Tag
// is the Qt property "Tag".
//
// Setting a control's text or selection from the program runs its handler as
// a user's change does; the session flags OnLoad and EquipementChange and the
// "1"/"0" Tags of the lists hold handlers back where they must not run.
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_screen_actions.h"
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
class QScrollArea;
class QScrollBar;
class QTimer;

namespace app {

class CalibrationChart;
class ClickLabel;
class ComboList;
class Session;

class MainScreen : public QMainWindow, public MainScreenActions {
  Q_OBJECT
 public:
  explicit MainScreen(Session& session, QWidget* parent = nullptr);
  ~MainScreen() override;

  Session& session() { return session_; }

  // Start-up steps 1 to 14: the lists, the tables, the chart and the
  // maintenance switch. Step 15 (hiding this window and showing the next one)
  // belongs to the start-up sequence.
  void Form_Load();
  // Ends the program: stops the timers, closes the link session and this
  // window, and leaves the event loop.
  void EndProgram() override;

  // Reading (the whole block into the screen), the screen's reading routine,
  // the live values and the output current.
  // LectureParams and LectureVariables give the result of their read; after
  // a failed one the screen is as it was.
  meter::OperationResult LectureParams() override;
  // Reads the block, the live values and the output; false when it failed
  // (said once) or found the link busy.
  bool LectureComplete();
  meter::OperationResult LectureVariables();
  meter::OperationResult LitSorties();
  // Writing the screen's settings; with the calibration range, the pulse
  // output and, with Override, the frame's points in front. A field whose
  // number does not fit its parameter is marked and reported, nothing is
  // written and there is no result; otherwise the result of the block write.
  std::optional<meter::OperationResult> EcritureParams();
  std::optional<meter::OperationResult> EcritureParamsCalibration(bool Override);
  // EcritureParams without the sending, for a writer that adds settings of
  // its own to the write image and sends the block once.
  bool FillWriteParams() override;
  // The write image may go to the meter: it holds this meter's block from a
  // read that did not time out, fail or stop short. Says why not, once.
  bool BlockReadFromMeter() override;
  // EcritureParamsCalibration as a change the writer may refuse: a refused
  // field (already said) is a Busy result, which is neither logged nor said
  // again; otherwise the write's result and the block read back.
  meter::ChangeOutcome WriteCalibrationRecorded(bool Override) override;
  // Whether every field that EcritureParams (and, with `calibration`,
  // EcritureParamsCalibration) takes holds a number its parameter can store;
  // the first that does not is marked and reported.
  bool FieldsWritable(bool calibration) override;

  // Calibration frame.
  bool AfficheComboTaille(bool US, bool Construit, const std::string& NomFeuille);
  std::string AfficheCoefs(const std::string& Valeurs, bool PresenceTaille);
  void AffichageCalibration(bool affiche);

  // Marks `Valeur` red with the range in the message line and its tool tip,
  // or white when it holds a number from Min to Max.
  bool ControleValeur(QLineEdit* Valeur, double Min, double Max);
  // Fills a list from config.xml.
  void Donne_Liste_Unites_Sortie(const std::string& language, const std::string& listName, QComboBox* list);

  // A selection made by the program: runs the list's click handling even when
  // the entry was already selected.
  void SelectEntry(QComboBox* list, int index);
  void SelectListEntry(std::string_view list, int index) override;
  void PickListEntry(std::string_view list, int index) override;
  void TellStore() override { PublishAll(); }
  void ShowInFront() override;
  void HideScreen() override;

  // --- Working values (the numbers behind the fields) ---
  std::int16_t ConfigSortie = 0;
  std::uint8_t IndexVanne = 0;
  float CalibrationMin = 0;
  float CalibrationMax = 0;
  float FrequenceMoyenne = 0;
  float EcartType = 0;

  // --- Parameters, Measures, Output ---
  std::array<QLineEdit*, 26> Text1{};
  std::array<QLabel*, 27> Label1{};
  QLineEdit* CoupureTresBasse = nullptr;
  QLineEdit* CoupureBasse = nullptr;
  QLineEdit* CoupureHaute = nullptr;
  QPushButton* Raz = nullptr;
  QCheckBox* CheckOutput = nullptr;
  // --- Informations, Serial Number, Message ---
  QLabel* Version = nullptr;
  QLabel* NumeroSerie = nullptr;
  QLabel* DateProgrammation = nullptr;
  QGroupBox* FrameSerialNumber = nullptr;
  QLineEdit* ValeurNumeroSerie = nullptr;
  QPushButton* WriteSerialNumber = nullptr;
  QLabel* Message = nullptr;
  // --- Buttons, menus, timer, scroll bar ---
  QPushButton* Lire = nullptr;
  QPushButton* Ecrire = nullptr;
  QPushButton* Rapport = nullptr;
  QPushButton* Sortir = nullptr;
  QCheckBox* LectureContinu = nullptr;
  QTimer* Timer = nullptr;
  QAction* MnuConnect = nullptr;
  QAction* mnuApropos = nullptr;
  QScrollBar* VScroll1 = nullptr;
  // --- Calibration frame ---
  QGroupBox* FrameCalibration = nullptr;
  ClickLabel* NomListeEU = nullptr;
  ClickLabel* NomListeUS = nullptr;
  std::array<QComboBox*, 2> ComboTaille{};
  QComboBox* ComboEquipementsEU = nullptr;
  QComboBox* ComboEquipementsUS = nullptr;
  QLabel* LabelSize = nullptr;
  QPushButton* UpdateTable = nullptr;
  QComboBox* ComboUnites = nullptr;
  QLabel* LabelUnits = nullptr;
  QComboBox* ComboVolume = nullptr;       // hidden: volume unit of each flow unit
  QComboBox* ComboCoef = nullptr;         // hidden: time coefficient of each flow unit
  QLineEdit* VolumeWeight = nullptr;      // hidden: pulse weight of the chosen valve row
  QLineEdit* VolumePulseWidth = nullptr;  // hidden: pulse width of the chosen valve row
  std::array<QPushButton*, 5> Calibration{};
  QLineEdit* MinCalibration = nullptr;
  QLineEdit* MaxCalibration = nullptr;
  QCheckBox* CheckDeskCalibration = nullptr;
  std::array<QLineEdit*, 3> ValeurCalibration{};
  std::array<QLineEdit*, 3> ValeurHz{};
  std::array<QLabel*, 3> LabelHz{};
  CalibrationChart* TChart1 = nullptr;
  QPushButton* OutputCalibration = nullptr;
  QPushButton* CancelCalibration = nullptr;
  QCheckBox* CheckOverride = nullptr;
  QTimer* TimerCalibration = nullptr;

 public slots:
  void Lire_Click();
  void Ecrire_Click();
  void Raz_Click();
  void WriteSerialNumber_Click();
  void LectureContinu_Click();
  void Timer_Timer();
  void Sortir_Click();
  void MnuConnect_Click();
  void mnuApropos_Click();
  void Rapport_Click();

  void ComboEquipementsEU_Click();
  void ComboEquipementsUS_Click();
  void ComboTaille_Click(int index);
  void NomListeEU_Click();
  void NomListeUS_Click();
  void UpdateTable_Click() override;
  void Calibration_Click(int index);
  void CheckDeskCalibration_Click();
  void CancelCalibration_Click();
  void OutputCalibration_Click();
  void TimerCalibration_Timer();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWindow();
  QWidget* BuildParameters();
  QWidget* BuildMeasures();
  QWidget* BuildInformation();
  QWidget* BuildCalibration();
  QWidget* BuildButtons();
  void BuildMenus();
  void ConnectHandlers();
  void ConnectCalibration();
  void ConnectValidation();
  void FillConversionTables();
  // The session's store of what the screens show follows this screen's
  // boxes, labels and lists (main_screen_store.cpp).
  void ConnectStore();
  // The whole screen as it stands, told to the store: for a change made
  // with a list's signals held back, which the store does not hear.
  void PublishAll();
  void PublishBox(const QLineEdit* box);
  void PublishLabel(const QLabel* label);
  void PublishList(const QComboBox* list);
  // A list filled through the configuration layer, told to the store.
  ComboList ListOf(QComboBox* list);
  // This screen's list of that object name (not a dialog's over it).
  QComboBox* ListNamed(std::string_view name) const;
  // Pieces of LectureParams.
  void ReadThresholds();
  void ReadCalibration();
  void ReadSettings();
  void ReadOutputAndVersion();
  void ReadUnitsAndDates();
  void ShowChart();
  void SelectValve();
  // Pieces of EcritureParams.
  void FillSettings();
  // The boxes of the Parameters frame that the read fills last and the write
  // checks first, in that order; each names its setting in the settings table.
  std::vector<QLineEdit*> ParameterBoxes() const;
  // Shows in the box the setting that its object name stands for.
  void ShowField(QLineEdit* box);
  // Marks a box whose number does not fit its parameter and says so: false.
  bool RefuseField(QLineEdit* box);
  void FillValve();
  void FillValveLists();
  void FillSizeLists();
  void ReportEmptySizeLists();
  void LoadStartRow();
  void CutOffChanged(QLineEdit* box);
  void ValveTypeClick(bool US);
  void RebuildValveList(bool US);
  int TableIndex(bool US) const { return US ? 1 : 0; }
  // Hands the live values of a reading tick to the trend.
  void RecordTrend();

  Session& session_;
  QScrollArea* scroll_ = nullptr;
  bool ending_ = false;
  // Set by a LectureParams that filled the images from the meter `blockReadFrom_`.
  bool blockRead_ = false;
  std::int32_t blockReadFrom_ = 0;
  trend::Sample sample_;  // the live values of the last reading
};

}  // namespace app
