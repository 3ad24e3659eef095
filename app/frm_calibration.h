#pragma once
// frmCalibration, the customer's calibration from the valve tables: pick the
// unit system, the size and the valve type, then "Write Calibration". The
// dialog has no calibration logic of its own: every choice is mirrored into
// the maintenance screen's calibration frame, whose handlers load the valve's
// row, and the write stores that frame's calibration.
#include <QDialog>
#include <array>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace app {

class MainScreenActions;
class SecondScreen;
class Session;

class frmCalibration : public QDialog {
  Q_OBJECT
 public:
  frmCalibration(Session& session, SecondScreen& userScreen, QWidget* parent = nullptr);

  // Asks before writing: set by the user screen, cleared by the firmware update.
  bool DisplayWarning = false;

  // Fills the lists from the maintenance screen's selections.
  void Form_Load();
  // AfficheComboTaille of the calibration frame, on the dialog's size lists.
  bool AfficheComboTaille(bool US, bool Construit, const std::string& NomFeuille);

  std::array<QRadioButton*, 2> Table{};     // 0 metric, 1 US
  std::array<QComboBox*, 2> ComboTaille{};  // sorted; Tag "1" holds the click back
  QComboBox* ComboEquipementsEU = nullptr;
  QComboBox* ComboEquipementsUS = nullptr;
  QLabel* LabelSize = nullptr;
  QLabel* LabelValve = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Sortir = nullptr;

 public slots:
  void Table_Click(int index);
  void ComboTaille_Click(int index);
  void ComboEquipementsEU_Click();
  void ComboEquipementsUS_Click();
  void Command1_Click();
  void Sortir_Click();

 private:
  void BuildWindow();
  void LoadSide(bool US);
  void ShowTable(int index);
  QComboBox* Valves(int index) const { return index == 1 ? ComboEquipementsUS : ComboEquipementsEU; }
  void MirrorSelections();
  void ValveClick(bool US);
  bool Refused();
  void WriteCalibration();
  void Finish();

  Session& session_;
  MainScreenActions& main_;
  SecondScreen& user_;
  bool finishing_ = false;
  // A write that failed and said so: the screens are not read again on leaving.
  bool failed_ = false;
};

}  // namespace app
