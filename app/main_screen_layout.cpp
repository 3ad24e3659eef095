// The maintenance screen's frames and controls, with their captions, initial
// texts and Tags.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/calibration_chart.h"
#include "app/click_label.h"
#include "app/combo_list.h"
#include "app/main_screen.h"
#include "app/session.h"
#include "app/settings_file_menu.h"
#include "app/trend_window.h"
#include "app/widget_names.h"

namespace app {
namespace {

// Creates the controls of the maintenance screen and stores their pointers in the members that the
// rest of the class works through. BuildWindow calls one builder per area, places the returned
// frames in a scroll area and creates the two timers without starting them. Apart from the trend
// menu entry, signals are connected elsewhere, after all pointers are set. The slots of Text1 are
// shared out between the parameter, measure and calibration builders, which together fill indexes
// 0 to 25 once each, so a new box needs a larger array.
QLineEdit* Box(QWidget* parent, const QString& name, const QString& text, const QString& tag = {},
               int width = 64) {
  auto* box = Named(new QLineEdit(text, parent), name, tag);
  box->setFixedWidth(width);
  return box;
}

// Read-only stops typing, and the missing focus policy takes the box out of the tab order and
// mouse focus. The program can still set the text, which is how such a box gets its value.
QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, const QString& text, const QString& tag = {}) {
  auto* box = Box(parent, name, text, tag);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

QLabel* Hz(QWidget* parent) {
  return new QLabel("Hz", parent);
}

}  // namespace

void MainScreen::BuildWindow() {
  setObjectName("MainScreen");
  setWindowTitle(kWindowCaption);
  BuildMenus();

  // Created without a parent; the scroll area takes ownership in setWidget. The layouts are filled
  // before that call, as QScrollArea expects of the widget it is given.
  auto* content = new QWidget;
  content->setObjectName("Contenu");
  auto* left = new QVBoxLayout;
  left->addWidget(BuildParameters());
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(BuildMeasures());
  right->addWidget(BuildInformation());
  right->addWidget(BuildButtons());
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right);
  // Passing the widget to the constructor installs this layout on it, and the nested layouts and
  // their frames are then owned through it. The calibration frame goes below both columns and so
  // has the full width.
  auto* all = new QVBoxLayout(content);
  all->addLayout(top);
  all->addWidget(BuildCalibration());

  scroll_ = new QScrollArea(this);
  scroll_->setWidget(content);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The bar belongs to the scroll area and lives as long as it does; the member is just a second
  // way to reach it, so it must not be deleted on its own.
  VScroll1 = scroll_->verticalScrollBar();
  VScroll1->setObjectName("VScroll1");
  setCentralWidget(scroll_);

  // Both timers tick once a second when started. They are children of the window and idle for now:
  // the reading timer starts when continuous reading is ticked.
  Timer = Named(new QTimer(this), "Timer");
  Timer->setInterval(1000);
  TimerCalibration = Named(new QTimer(this), "TimerCalibration");
  TimerCalibration->setInterval(1000);
  resize(1060, 860);
}

void MainScreen::BuildMenus() {
  MnuConnect = Named(menuBar()->addAction("Connect"), "MnuConnect");
  QMenu* help = menuBar()->addMenu("?");
  mnuApropos = Named(help->addAction("about"), "mnuApropos");
  QMenu* parameters = Named(menuBar()->addMenu("Parameters"), "mnuParameters");
  (new SettingsFileMenu(
       session_, [this] { return LectureParams(); }, this))
      ->AddTo(parameters);
  auto* trendWindow = Named(menuBar()->addAction("Trend…"), "mnuTrend");
  // Connected here because the action is kept in a local variable that ConnectHandlers cannot
  // reach. Giving the window as context drops the connection when the window is destroyed, so the
  // captured pointer is not used after that.
  connect(trendWindow, &QAction::triggered, this, [this] { TrendWindow::Open(session_); });
}

// Builds the frame from a table, one grid line per entry. Label and box indexes are independent of
// each other: the "Default Output (mA)" entry uses Label1[24] but Text1[20], while Text1[24]
// belongs to the entry captioned with Label1[25]. What a caption and its box have in common is the
// Tag, "13" in this example.
QWidget* MainScreen::BuildParameters() {
  auto* frame = Named(new QGroupBox("Parameters"), "FrameParameters");
  auto* grid = new QGridLayout(frame);
  struct Row {
    int label;
    const char* tag;
    const char* caption;
    // Address of the member that receives the cut-off box, so that the loop can set the member
    // itself; null for an entry without one, in which case cutoffName is null too and must not be
    // used.
    QLineEdit** cutoff;
    const char* cutoffName;
    int box;
    const char* text;
  };
  // The order here is the order on screen. Each label and box index may occur once, since a
  // repeated one would overwrite the earlier pointer and leave that control unreachable through
  // the array. The 17 entries leave ten of the 27 Label1 slots null, for example Label1[2], so
  // code that walks the array has to check for null.
  const Row rows[] = {
      {26, "-2", "0 hz <= Standard Deviation % < ", &CoupureTresBasse, "CoupureTresBasse", 25, "50"},
      {25, "-1", "0 hz <=  Pulse Number < ", nullptr, nullptr, 24, "2"},
      {4, "1", " <= Standard Deviation % < ", &CoupureBasse, "CoupureBasse", 4, "50"},
      {0, "2", "<=  Pulse Number < ", nullptr, nullptr, 13, "4"},
      {16, "3", "<= Standard Deviation % < ", &CoupureHaute, "CoupureHaute", 16, "25"},
      {1, "4", "<= Pulse Number  < ", nullptr, nullptr, 14, "8"},
      {17, "5", "<= Standard Deviation % <  Cut Off Freq.", nullptr, nullptr, 17, "5"},
      {9, "6", "<= Pulse Number < Cut Off Freq.", nullptr, nullptr, 15, "12"},
      {19, "7", "Cut Off Frequency (hz)", nullptr, nullptr, 19, "400"},
      {21, "8", "Low Pass Filter Factor (2 is normal value)", nullptr, nullptr, 21, "100"},
      {22, "9", "Standard Deviation % >=  Cut Off Frequency", nullptr, nullptr, 22, "10"},
      {23, "10", "Pulse Number >= Cut Off Frequency", nullptr, nullptr, 23, "16"},
      {5, "11", "IIR Filter (0 : (Max)--1000 (Min))", nullptr, nullptr, 5, "350"},
      {10, "12", "Max Output Delta (mA)", nullptr, nullptr, 10, "0"},
      {24, "13", "Default Output (mA)", nullptr, nullptr, 20, "4"},
      {11, "14", "Minimum Input Freq (Hz)", nullptr, nullptr, 11, "5"},
      {12, "15", "Tempo Before Default Output (Sec.)", nullptr, nullptr, 12, "10"},
  };
  int r = 0;
  for (const Row& row : rows) {
    Label1[row.label] = Named(new QLabel(row.caption, frame), Indexed("Label1", row.label), row.tag);
    Text1[row.box] = Box(frame, Indexed("Text1", row.box), row.text, row.tag);
    // A cut-off entry uses columns 0 to 2 for its caption, the frequency box and "Hz"; a plain
    // entry stretches its caption over the same three columns. Either way the value box lands in
    // column 3 and the boxes line up. The cut-off boxes start at "0" until Form_Load puts in 20,
    // 50 and 150.
    if (row.cutoff != nullptr) {
      grid->addWidget(Label1[row.label], r, 0, Qt::AlignRight);
      *row.cutoff = Box(frame, row.cutoffName, "0", {}, 44);
      grid->addWidget(*row.cutoff, r, 1);
      grid->addWidget(Hz(frame), r, 2);
    } else {
      grid->addWidget(Label1[row.label], r, 0, 1, 3);
    }
    grid->addWidget(Text1[row.box], r, 3);
    ++r;
  }
  // After the loop r equals the number of entries, 17, which is the first free grid line.
  Raz = Named(new QPushButton("Factory Values", frame), "Raz");
  grid->addWidget(Raz, r, 0, 1, 4, Qt::AlignLeft);
  grid->setColumnStretch(0, 1);
  return frame;
}

QWidget* MainScreen::BuildMeasures() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);

  auto* measures = Named(new QGroupBox("Measures"), "FrameMeasures");
  auto* grid = new QGridLayout(measures);
  grid->addWidget(new QLabel("Frequency Average (hz)", measures), 0, 0);
  // Text1[6] with Text1[9], and Text1[7] with Text1[18], share a line as two values around a
  // slash. These boxes carry no Tag, unlike the parameter boxes, and must stay out of the index
  // range used by the table in BuildParameters.
  Text1[6] = ReadOnlyBox(measures, "Text1_6", "");
  Text1[9] = ReadOnlyBox(measures, "Text1_9", "");
  grid->addWidget(Text1[6], 0, 1);
  grid->addWidget(new QLabel("/", measures), 0, 2);
  grid->addWidget(Text1[9], 0, 3);
  grid->addWidget(new QLabel("Standart Deviation", measures), 1, 0);
  Text1[7] = ReadOnlyBox(measures, "Text1_7", "");
  Text1[18] = ReadOnlyBox(measures, "Text1_18", "");
  grid->addWidget(Text1[7], 1, 1);
  grid->addWidget(new QLabel("/", measures), 1, 2);
  grid->addWidget(Text1[18], 1, 3);
  grid->addWidget(new QLabel("4/20 mA Output", measures), 2, 0);
  Text1[8] = ReadOnlyBox(measures, "Text1_8", "4");
  grid->addWidget(Text1[8], 2, 1);
  column->addWidget(measures);

  auto* output = Named(new QGroupBox("Output"), "FrameOutput");
  auto* outputLayout = new QVBoxLayout(output);
  CheckOutput = Named(new QCheckBox("Disable 4-20 mA Output for low power ", output), "CheckOutput", "29");
  outputLayout->addWidget(CheckOutput);
  column->addWidget(output);
  return box;
}

QWidget* MainScreen::BuildInformation() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);

  auto* information = Named(new QGroupBox("Informations"), "FrameInformations");
  auto* grid = new QGridLayout(information);
  Version = Named(new QLabel(information), "Version");
  NumeroSerie = Named(new QLabel(information), "NumeroSerie");
  DateProgrammation = Named(new QLabel(information), "DateProgrammation");
  grid->addWidget(new QLabel("Version", information), 0, 0);
  grid->addWidget(Version, 0, 1);
  grid->addWidget(new QLabel("Serial N°", information), 1, 0);
  grid->addWidget(NumeroSerie, 1, 1);
  grid->addWidget(new QLabel("Programming date", information), 2, 0);
  grid->addWidget(DateProgrammation, 2, 1);
  grid->setColumnStretch(1, 1);
  column->addWidget(information);

  // Built in every mode so that its pointers are valid; Form_Load then shows or hides the whole
  // frame according to the maintenance mode of the configuration.
  FrameSerialNumber = Named(new QGroupBox("Serial Number"), "FrameSerialNumber");
  auto* serial = new QHBoxLayout(FrameSerialNumber);
  ValeurNumeroSerie = Box(FrameSerialNumber, "ValeurNumeroSerie", "", {}, 120);
  WriteSerialNumber = Named(new QPushButton("Write ", FrameSerialNumber), "WriteSerialNumber");
  serial->addWidget(ValeurNumeroSerie);
  serial->addWidget(WriteSerialNumber);
  serial->addStretch();
  column->addWidget(FrameSerialNumber);

  auto* message = Named(new QGroupBox("Message"), "FrameMessage");
  auto* messageLayout = new QVBoxLayout(message);
  Message = Named(new QLabel(message), "Message");
  Message->setWordWrap(true);
  // Keeps room for the text while the label is empty, so the frames around it move less when a
  // message appears.
  Message->setMinimumHeight(36);
  Message->setStyleSheet("color: rgb(250, 100, 100);");
  messageLayout->addWidget(Message);
  column->addWidget(message);
  return box;
}

QWidget* MainScreen::BuildButtons() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  Lire = Named(new QPushButton("Read Parameters", box), "Lire");
  Ecrire = Named(new QPushButton("Write Parameters", box), "Ecrire");
  Rapport = Named(new QPushButton("Rapport", box), "Rapport");
  Sortir = Named(new QPushButton("Exit", box), "Sortir");
  LectureContinu = Named(new QCheckBox("Continuous Reading", box), "LectureContinu");
  grid->addWidget(Lire, 0, 0);
  grid->addWidget(Ecrire, 0, 1);
  grid->addWidget(LectureContinu, 1, 0);
  grid->addWidget(Rapport, 1, 1);
  grid->addWidget(Sortir, 2, 1);
  return box;
}

// Builds the valve lists, the range, the points and the gains on a single grid, with the chart
// beside it. Grid lines are fixed numbers: 0 to 3 for the tables and units, 4 and 5 for the range,
// 6 for the Hz heading, 7 to 9 for the points, 10 and 11 for the gains, 12 for the buttons.
// Inserting a line means moving the numbers after it.
QWidget* MainScreen::BuildCalibration() {
  FrameCalibration = Named(new QGroupBox("Calibration : "), "FrameCalibration");
  auto* outer = new QHBoxLayout(FrameCalibration);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);

  // Valve tables: one row per unit system, name label, size, valve type.
  LabelSize = Named(new QLabel("Size", FrameCalibration), "LabelSize");
  grid->addWidget(LabelSize, 0, 1);
  NomListeEU = Named(new ClickLabel("Units", FrameCalibration), "NomListeEU", "16");
  NomListeUS = Named(new ClickLabel("Units", FrameCalibration), "NomListeUS", "17");
  // Index 0 is the EU list and 1 the US list, the same numbering that TableIndex returns.
  for (int t = 0; t < 2; ++t) {
    ComboTaille[t] = Named(new QComboBox(FrameCalibration), Indexed("ComboTaille", t), t == 0 ? "16" : "17");
    ComboTaille[t]->setMinimumWidth(80);
    MarkSorted(ComboTaille[t]);
  }
  ComboEquipementsEU = Named(new QComboBox(FrameCalibration), "ComboEquipementsEU", "16");
  ComboEquipementsUS = Named(new QComboBox(FrameCalibration), "ComboEquipementsUS", "17");
  ComboEquipementsEU->setMinimumWidth(200);
  ComboEquipementsUS->setMinimumWidth(200);
  grid->addWidget(NomListeEU, 1, 0);
  grid->addWidget(ComboTaille[0], 1, 1);
  grid->addWidget(ComboEquipementsEU, 1, 2, 1, 2);
  grid->addWidget(NomListeUS, 2, 0);
  grid->addWidget(ComboTaille[1], 2, 1);
  grid->addWidget(ComboEquipementsUS, 2, 2, 1, 2);
  UpdateTable = Named(new QPushButton("Update Tables", FrameCalibration), "UpdateTable", "19");
  grid->addWidget(UpdateTable, 3, 0);
  LabelUnits = Named(new QLabel("Units", FrameCalibration), "LabelUnits", "18");
  ComboUnites = Named(new QComboBox(FrameCalibration), "ComboUnites", "18");
  grid->addWidget(LabelUnits, 3, 1, Qt::AlignRight);
  grid->addWidget(ComboUnites, 3, 2);
  ComboVolume = Named(new QComboBox(FrameCalibration), "ComboVolume");
  ComboCoef = Named(new QComboBox(FrameCalibration), "ComboCoef");
  VolumeWeight = Box(FrameCalibration, "VolumeWeight", "0");
  VolumePulseWidth = Box(FrameCalibration, "VolumePulseWidth", "0");
  // These four are children of the frame but in no layout; left visible, they would be drawn over
  // its top left corner. The casts give the list one element type, which the loop needs to deduce
  // it.
  for (QWidget* hidden : {static_cast<QWidget*>(ComboVolume), static_cast<QWidget*>(ComboCoef),
                          static_cast<QWidget*>(VolumeWeight), static_cast<QWidget*>(VolumePulseWidth)}) {
    hidden->setVisible(false);
  }

  // Range and points.
  const char* captions[] = {"Min Value", "Max Value", "Low Point ", "Middle Point", "High Point"};
  // Shared by each button and its value box: entries 0 and 1 serve the range, entries 2 to 4 the
  // points. "21" is left out because the desk calibration box carries it.
  const char* tags[] = {"19", "20", "22", "23", "24"};
  for (int i = 0; i < 5; ++i) {
    Calibration[i] =
        Named(new QPushButton(captions[i], FrameCalibration), Indexed("Calibration", i), tags[i]);
  }
  MinCalibration = Box(FrameCalibration, "MinCalibration", "", "19", 90);
  MaxCalibration = Box(FrameCalibration, "MaxCalibration", "", "20", 90);
  grid->addWidget(Calibration[0], 4, 0);
  grid->addWidget(MinCalibration, 4, 1);
  grid->addWidget(Calibration[1], 5, 0);
  grid->addWidget(MaxCalibration, 5, 1);
  CheckDeskCalibration =
      Named(new QCheckBox("Desk Calibration", FrameCalibration), "CheckDeskCalibration", "21");
  grid->addWidget(CheckDeskCalibration, 4, 2, 1, 2);
  // Heads the column of the three frequency boxes below. It is the one LabelHz slot this builder
  // fills; 0 and 1 stay null here.
  LabelHz[2] = Named(new QLabel("Hz", FrameCalibration), "LabelHz_2");
  grid->addWidget(LabelHz[2], 6, 2);
  for (int k = 0; k < 3; ++k) {
    ValeurCalibration[k] = Box(FrameCalibration, Indexed("ValeurCalibration", k), "", tags[k + 2], 90);
    // No Tag: the report adds the frequency to the point's flow line itself.
    ValeurHz[k] = Box(FrameCalibration, Indexed("ValeurHz", k), "", {}, 90);
    // Disabled for the user at the start; the program can still set its text.
    ValeurHz[k]->setEnabled(false);
    grid->addWidget(Calibration[k + 2], 7 + k, 0);
    grid->addWidget(ValeurCalibration[k], 7 + k, 1);
    grid->addWidget(ValeurHz[k], 7 + k, 2);
  }

  // Gains and offsets of the two segments, read only.
  const char* gainCaptions[] = {"Low Gain", "Low Offset", "High Gain", "High Offset"};
  for (int i = 0; i < 4; ++i) {
    Text1[i] = ReadOnlyBox(FrameCalibration, Indexed("Text1", i), "", QString::number(25 + i));
    // The caption carries its box's Tag: the production report pairs them by it.
    QLabel* caption = Named(new QLabel(gainCaptions[i], FrameCalibration), Indexed("LabelGain", i),
                            QString::number(25 + i));
    grid->addWidget(caption, 10 + i / 2, (i % 2) * 2);
    grid->addWidget(Text1[i], 10 + i / 2, (i % 2) * 2 + 1);
  }
  OutputCalibration = Named(new QPushButton("Write Calibration", FrameCalibration), "OutputCalibration");
  CancelCalibration = Named(new QPushButton("Cancel Calibration", FrameCalibration), "CancelCalibration");
  CheckOverride = Named(new QCheckBox("Manual Calibration Override", FrameCalibration), "CheckOverride");
  grid->addWidget(OutputCalibration, 12, 0);
  grid->addWidget(CancelCalibration, 12, 1);
  grid->addWidget(CheckOverride, 12, 2, 1, 2);

  TChart1 = Named(new CalibrationChart(FrameCalibration), "TChart1");
  TChart1->setMinimumSize(420, 300);
  // The stretch of 1 gives extra width to the chart, as the grid was added with a stretch of 0.
  outer->addWidget(TChart1, 1);
  return FrameCalibration;
}

}  // namespace app
