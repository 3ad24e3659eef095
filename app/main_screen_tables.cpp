// The calibration frame's valve tables: the valve-type and size lists, the
// name labels, "Update Tables", and a chosen row copied into the frame.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/click_label.h"
#include "app/combo_list.h"
#include "app/main_screen.h"
#include "app/number_text.h"
#include "app/session.h"
#include "app/widget_names.h"
#include "config/message_keys.h"
#include "config/valve_fields.h"

namespace app {
namespace {

std::string Caption(const QLabel* label) {
  return label->text().toStdString();
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// ReadUnitsAndDates builds the same title with its own copy of this text, so a change here has to
// be made there too.
constexpr const char* kCalibrationCaption = "Calibration : ";

}  // namespace

// Run this after ConnectStore: Qt calls slots in the order they were connected, and a handler here
// must find the change already in the store.
void MainScreen::ConnectCalibration() {
  connect(ComboEquipementsEU, &QComboBox::currentIndexChanged, this, &MainScreen::ComboEquipementsEU_Click);
  connect(ComboEquipementsUS, &QComboBox::currentIndexChanged, this, &MainScreen::ComboEquipementsUS_Click);
  for (int t = 0; t < 2; ++t) {
    connect(ComboTaille[t], &QComboBox::currentIndexChanged, this, [this, t] { ComboTaille_Click(t); });
  }
  connect(NomListeEU, &ClickLabel::clicked, this, &MainScreen::NomListeEU_Click);
  connect(NomListeUS, &ClickLabel::clicked, this, &MainScreen::NomListeUS_Click);
  connect(UpdateTable, &QPushButton::clicked, this, &MainScreen::UpdateTable_Click);
  // Buttons 0 and 1 set the range, 2 to 4 capture the three points; Calibration_Click tells them
  // apart by this index.
  for (int i = 0; i < 5; ++i) {
    connect(Calibration[i], &QPushButton::clicked, this, [this, i] { Calibration_Click(i); });
  }
  connect(CheckDeskCalibration, &QCheckBox::toggled, this, &MainScreen::CheckDeskCalibration_Click);
  connect(CancelCalibration, &QPushButton::clicked, this, &MainScreen::CancelCalibration_Click);
  connect(OutputCalibration, &QPushButton::clicked, this, &MainScreen::OutputCalibration_Click);
  session_.ConnectTick(TimerCalibration, [this] { TimerCalibration_Timer(); });
}

bool MainScreen::AfficheComboTaille(bool US, bool Construit, const std::string& NomFeuille) {
  QComboBox* sizes = ComboTaille[TableIndex(US)];
  // The app:: is needed: inside the class the bare name would find this member instead of the free
  // function.
  return app::AfficheComboTaille(session_.tables(), sizes, US, Construit, NomFeuille,
                                 [this, sizes] { PublishList(sizes); });
}

// Spreads one valve row over the frame and returns its comment, which callers keep in
// CommentaireTable for FillValve to write to the meter. Only the boxes get the new range;
// CalibrationMin and CalibrationMax, which scale a point capture, are not touched here.
std::string MainScreen::AfficheCoefs(const std::string& Valeurs, bool PresenceTaille) {
  const std::vector<std::string> fields = config::SplitValveRow(Valeurs);
  // A row too short for the pulse width in field 10 changes no box and gives an empty comment,
  // without a message.
  if (fields.size() < 11) return {};
  auto number = [&fields](std::size_t i) { return GeneralText(config::LeadingNumber(fields[i])); };
  MinCalibration->setText(QString::fromStdString(fields[1]));
  MaxCalibration->setText(QString::fromStdString(fields[2]));
  // Flow and frequency alternate from field 3: point 0 takes fields 3 and 4, point 1 takes 5 and
  // 6, point 2 takes 7 and 8.
  for (std::size_t k = 0; k < 3; ++k) {
    ValeurCalibration[k]->setText(number(3 + 2 * k));
    ValeurHz[k]->setText(number(4 + 2 * k));
  }
  VolumeWeight->setText(number(9));
  VolumePulseWidth->setText(number(10));

  std::string comment;
  // A size column pushes the comment from field 11 to field 12. A row of 12 fields is therefore
  // complete without sizes, but with them it is reported as invalid, after the boxes have been
  // filled.
  if (PresenceTaille && fields.size() >= 13) {
    comment = fields[12];
  } else if (!PresenceTaille && fields.size() >= 12) {
    comment = fields[11];
  } else {
    session_.Say(session_.LookupMessage(config::keys::kTableInvalid), kAppTitle, platform::Icon::Information);
    return {};
  }
  FrameCalibration->setTitle(QString::fromStdString(kCalibrationCaption + comment));
  return comment;
}

// Called with false while a capture runs and with true once it ends. The cancel button is left
// alone, so a running capture can still be stopped.
void MainScreen::AffichageCalibration(bool affiche) {
  for (int k = 0; k < 3; ++k) {
    Calibration[2 + k]->setEnabled(affiche);
    ValeurCalibration[k]->setEnabled(affiche);
  }
  OutputCalibration->setEnabled(affiche);
}

void MainScreen::ComboEquipementsEU_Click() {
  ValveTypeClick(false);
}
void MainScreen::ComboEquipementsUS_Click() {
  ValveTypeClick(true);
}

void MainScreen::ValveTypeClick(bool US) {
  auto& state = session_.state;
  // LectureParams and SelectValve raise OnLoad, so that showing the meter's stored valve does not
  // replace its unit or load a table row.
  if (state.OnLoad) return;
  QComboBox* list = US ? ComboEquipementsUS : ComboEquipementsEU;
  QComboBox* other = US ? ComboEquipementsEU : ComboEquipementsUS;
  CheckDeskCalibration->setChecked(true);
  CheckOverride->setChecked(true);
  // Putting the other list back to entry 0 can re-enter this method for that list. The flag keeps
  // the nested call from resetting the list just chosen, and the tag makes it stop before loading
  // a row.
  if (!state.EquipementChange) {
    state.EquipementChange = true;
    SetTag(other, "1");
    SelectEntry(other, 0);
    SetTag(other, "0");
    state.EquipementChange = false;
  }
  // Metric valves are calibrated in litres per second, US ones in gallons
  // per minute.
  const int unit = US ? 0 : 2;
  // This must follow the reset of the other list: a nested call sets that list's unit, and the
  // outer call then has the last word. Choosing a US valve may pass through 2 but ends on 0.
  SelectEntry(ComboUnites, unit);
  state.Code_Unite_Second = static_cast<std::int16_t>(unit);
  // A tagged list was moved by the program: the unit and check boxes follow, but the frame keeps
  // its values.
  if (TagNumber(list) != 0) return;
  const std::string row = session_.tables().DonneLigne(US, SelectedText(list), "");
  const bool sizes = AfficheComboTaille(US, false, Caption(US ? NomListeUS : NomListeEU));
  // Whether the table has sizes decides which field holds the comment, so the size list is handled
  // before the row is spread.
  state.CommentaireTable = AfficheCoefs(row, sizes);
}

void MainScreen::ComboTaille_Click(int index) {
  QComboBox* sizes = ComboTaille[index];
  if (TagNumber(sizes) != 0) return;
  const bool US = index == 1;
  QComboBox* valves = US ? ComboEquipementsUS : ComboEquipementsEU;
  // Taken before the refill below, which can move the selection.
  const int before = valves->currentIndex();
  ComboList list = ListOf(valves);
  const std::string name = session_.tables().DonneListeEquipements(US, true, list, "", SelectedText(sizes));
  ClickLabel* nameLabel = US ? NomListeUS : NomListeEU;
  nameLabel->setText(QString::fromStdString(name));
  PublishLabel(nameLabel);
  // With no valve chosen before, the list goes back to entry 0, tagged so that this loads no row.
  if (before == 0) {
    SetTag(valves, "1");
    SelectEntry(valves, 0);
    SetTag(valves, "0");
  }
}

void MainScreen::NomListeEU_Click() {
  AfficheComboTaille(false, true, Caption(NomListeEU));
}

void MainScreen::NomListeUS_Click() {
  if (ComboEquipementsUS->currentIndex() != 0) {
    AfficheComboTaille(true, true, Caption(NomListeUS));
  } else {
    AfficheComboTaille(false, true, Caption(NomListeEU));
  }
}

void MainScreen::RebuildValveList(bool US) {
  ComboList list = ListOf(US ? ComboEquipementsUS : ComboEquipementsEU);
  const std::string name = session_.tables().DonneListeEquipements(US, true, list, "", "");
  ClickLabel* nameLabel = US ? NomListeUS : NomListeEU;
  nameLabel->setText(QString::fromStdString(name));
  PublishLabel(nameLabel);
}

void MainScreen::UpdateTable_Click() {
  // The valve lists come first because they set the name labels, and the size lists are looked up
  // by those names.
  RebuildValveList(false);
  RebuildValveList(true);
  AfficheComboTaille(false, true, Caption(NomListeEU));
  AfficheComboTaille(true, true, Caption(NomListeUS));
  SelectEntry(ComboEquipementsEU, 0);
  // The size goes before the valve, since a change of size refills the US valve list.
  SelectEntry(ComboTaille[1], 1);
  SelectEntry(ComboEquipementsUS, 1);
  // Set outright, as the handlers that also set it run only when a selection really changes.
  session_.state.Code_Unite_Second = 0;
}

void MainScreen::CheckDeskCalibration_Click() {
  // Point frequencies are typed in for a desk calibration only; Calibration_Click reads these
  // boxes in that mode alone.
  for (QLineEdit* hz : ValeurHz) hz->setEnabled(CheckDeskCalibration->isChecked());
}

// Start-up step 8: both valve-type lists, the table names without spaces.
void MainScreen::FillValveLists() {
  for (bool US : {false, true}) {
    RebuildValveList(US);
    ClickLabel* name = US ? NomListeUS : NomListeEU;
    // FillSizeLists passes these labels on as table names, so it has to run after this.
    name->setText(QString::fromStdString(WithoutSpaces(Caption(name))));
    PublishLabel(name);
  }
  SelectEntry(ComboEquipementsEU, 0);
  SelectEntry(ComboEquipementsUS, 1);
}

// Start-up step 10.
void MainScreen::FillSizeLists() {
  AfficheComboTaille(false, true, Caption(NomListeEU));
  AfficheComboTaille(true, true, Caption(NomListeUS));
  for (QComboBox* sizes : ComboTaille) {
    // A filled list can still have no current entry (index -1); the first one is then selected.
    if (sizes->count() > 0 && sizes->currentIndex() < 0) SelectEntry(sizes, 0);
  }
}

// Start-up step 11: a table whose size list stayed empty cannot be used.
void MainScreen::ReportEmptySizeLists() {
  for (int t = 0; t < 2; ++t) {
    if (ComboTaille[t]->count() > 0) continue;
    // The table's name is part of the key itself, not inserted into the text that is found.
    const std::string key = std::string(config::keys::kTableNamedInvalidBefore) +
                            Caption(t == 0 ? NomListeEU : NomListeUS) + config::keys::kTableNamedInvalidAfter;
    session_.Say(session_.LookupMessage(key), kAppTitle, platform::Icon::Information);
  }
}

// Start-up step 12: the row of the US list's selected valve, looked up in the
// metric file, as the frame's starting values.
void MainScreen::LoadStartRow() {
  const std::string row = session_.tables().DonneLigne(false, SelectedText(ComboEquipementsUS), "");
  // Read as a row without sizes, so the comment comes from field 11.
  session_.state.CommentaireTable = AfficheCoefs(row, false);
}

}  // namespace app
