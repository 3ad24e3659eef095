// The user screen's frames and controls, with their captions, Tags and unit
// labels. The production report pairs each caption with the field of the same
// Tag, so a caption and its field always carry the Tag together.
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
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/capture_screen.h"
#include "app/language_menu.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/settings_file_menu.h"
#include "app/trend_window.h"
#include "app/widget_names.h"

namespace app {
namespace {

QLabel* Caption(QWidget* parent, const QString& text, const QString& tag = {}) {
  auto* label = new QLabel(text, parent);
  // Tests for null, not for empty: the default argument is a null string and sets no Tag property,
  // while a tag given as "" would set an empty one.
  if (!tag.isNull()) label->setProperty("Tag", tag);
  return label;
}

QLineEdit* Box(QWidget* parent, const QString& name, const QString& tag = {}, int width = 90) {
  // The name given here is more than a label: the range check of the typed fields looks up its
  // limits by it.
  auto* box = Named(new QLineEdit(parent), name, tag);
  box->setFixedWidth(width);
  return box;
}

QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, int width = 90) {
  // The empty braces give a null tag.
  auto* box = Box(parent, name, {}, width);
  box->setReadOnly(true);
  // Tab and mouse clicks pass the box by, so the focus stays with the fields that can be edited.
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

QLabel* Value(QWidget* parent, const QString& name) {
  auto* label = Named(new QLabel(parent), name);
  // The sunken frame makes the label look like a field although it cannot be edited.
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setMinimumWidth(150);
  return label;
}

}  // namespace

void SecondScreen::BuildWindow() {
  setObjectName("SecondScreen");
  setWindowTitle(kWindowCaption);
  BuildMenus();

  // The content moves up by the scroll bar's value; the bar beside it is the
  // screen's own, as on the meter maker's screens.
  auto* central = new QWidget(this);
  viewport_ = new QWidget(central);
  // content_ is a child of viewport_ without a layout between them. A layout would put it back in
  // place after each move; as a plain child it can slide, and the viewport cuts off what lies
  // outside.
  content_ = new QWidget(viewport_);
  content_->setObjectName("Contenu");
  auto* left = new QVBoxLayout;
  left->addWidget(BuildOutput());
  left->addWidget(BuildPoints());
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(BuildMeasures());
  right->addWidget(BuildIdentity());
  right->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  auto* all = new QVBoxLayout(content_);
  // The frames were built without a parent. Adding the columns to the layout of content_ makes
  // them its children, so they move with it and are deleted with it.
  all->addLayout(columns);
  all->addWidget(BuildButtons());
  // No layout sizes content_, so it takes its first size from its own hint here; UpdateScrollRange
  // sets it from then on.
  content_->adjustSize();

  VScroll1 = Named(new QScrollBar(Qt::Vertical, central), "VScroll1");
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the viewport all the width that the scroll bar does not need.
  row->addWidget(viewport_, 1);
  row->addWidget(VScroll1);
  setCentralWidget(central);
  // Content and scroll bar side by side, the same sum that FitToContent later takes as the least
  // width.
  resize(content_->sizeHint().width() + VScroll1->sizeHint().width(), content_->sizeHint().height() + 30);

  Timer = Named(new QTimer(this), "Timer");
  // One tick a second while it runs. The timer is not started here but when the dynamic reading is
  // switched on.
  Timer->setInterval(1000);
}

void SecondScreen::BuildMenus() {
  MnuConnect = Named(menuBar()->addAction("Connect"), "MnuConnect");
  auto* help = menuBar()->addMenu("?");
  mnuApropos = Named(help->addAction("About"), "mnuApropos");
  mnumaintenance = Named(menuBar()->addAction("Maintenance"), "mnumaintenance");
  // The settings file entry below gets Reread and not LireTous, so a failed read comes back to it
  // as a result without a message shown first.
  auto* parameters = menuBar()->addMenu("Parameters");
  nmuBootLoad = Named(parameters->addAction("Update Firmware"), "nmuBootLoad");
  // Connected here, unlike the Connect, About and Maintenance entries, which ConnectHandlers joins
  // to their slots.
  connect(nmuBootLoad, &QAction::triggered, this, [this] { CaptureScreen::ShowModal(session_, *this); });
  (new SettingsFileMenu(
       session_, [this] { return Reread(); }, this))
      ->AddTo(parameters);
  auto* trendWindow = Named(menuBar()->addAction("Trend…"), "mnuTrend");
  connect(trendWindow, &QAction::triggered, this, [this] { TrendWindow::Open(session_); });
  AddLanguageMenu(*menuBar(), session_);
}

QWidget* SecondScreen::BuildOutput() {
  FrameOutput = Named(new QGroupBox("Output Parameters"), "FrameOutput");
  // Most rows run caption, field, unit in columns 0 to 2; wider controls span the columns that are
  // left.
  auto* grid = new QGridLayout(FrameOutput);
  auto* f = FrameOutput;

  ComboUnites = Named(new QComboBox(f), "ComboUnites", "30");
  ComboUnites->setMinimumWidth(120);
  grid->addWidget(Caption(f, "Units", "30"), 0, 0);
  grid->addWidget(ComboUnites, 0, 1, 1, 2);

  MinCalibration = Box(f, "MinCalibration", "31");
  MaxCalibration = Box(f, "MaxCalibration", "32");
  for (int i = 0; i < 3; ++i) FlowUnitLabels[i] = Named(new QLabel(f), Indexed("LabelUniteDebit", i));
  grid->addWidget(Caption(f, "Flow Range 4 mA", "31"), 1, 0);
  grid->addWidget(MinCalibration, 1, 1);
  grid->addWidget(FlowUnitLabels[0], 1, 2);
  grid->addWidget(Caption(f, "Flow Range 20 mA", "32"), 2, 0);
  grid->addWidget(MaxCalibration, 2, 1);
  grid->addWidget(FlowUnitLabels[1], 2, 2);

  ZeroAdjustOffset = Box(f, "ZeroAdjustOffset", "33");
  grid->addWidget(Caption(f, "Zero Adjust OFFSET", "33"), 3, 0);
  grid->addWidget(ZeroAdjustOffset, 3, 1);
  grid->addWidget(Caption(f, "+/- mA"), 3, 2);

  LocalCoef = Box(f, "LocalCoef", "34");
  grid->addWidget(Caption(f, "Gain", "34"), 4, 0);
  grid->addWidget(LocalCoef, 4, 1);
  grid->addWidget(Caption(f, "ratio"), 4, 2);

  // The box carries its own caption and shares Tag 35 with the pulse weight below, so a search for
  // that Tag meets more than the caption and one field.
  CheckPulseMode = Named(new QCheckBox("Pulse Mode on Serial Output", f), "CheckPulseMode", "35");
  grid->addWidget(CheckPulseMode, 5, 0, 1, 3);

  VolumeWeight = Box(f, "VolumeWeight", "35");
  for (int i = 0; i < 2; ++i) VolumeUnitLabels[i] = Named(new QLabel(f), Indexed("LabelUniteVolume", i));
  // Hidden but still needed: ComboUnites_Click sets the text of every entry in this array without
  // testing for null.
  VolumeUnitLabels[1]->hide();
  grid->addWidget(Caption(f, "Pulse Weight", "35"), 6, 0);
  grid->addWidget(VolumeWeight, 6, 1);
  grid->addWidget(VolumeUnitLabels[1], 6, 2);

  // Counts steps of 10 ms, as the caption beside it says: 5 stands for 50 ms.
  VolumePulseWidth = Box(f, "VolumePulseWidth", "36");
  grid->addWidget(Caption(f, "Pulse Width", "36"), 7, 0);
  grid->addWidget(VolumePulseWidth, 7, 1);
  grid->addWidget(Caption(f, "(* 10 ms)"), 7, 2);

  auto* messageFrame = Named(new QGroupBox("Message", f), "FrameMessage");
  // Check hands this label to MarkField together with the field and its limits.
  message = Named(new QLabel(messageFrame), "message");
  message->setWordWrap(true);
  // Keeps room for the text while the label is empty; longer messages wrap.
  message->setMinimumHeight(32);
  message->setStyleSheet("color: rgb(250, 100, 100);");
  (new QVBoxLayout(messageFrame))->addWidget(message);
  grid->addWidget(messageFrame, 8, 0, 1, 3);
  return FrameOutput;
}

QWidget* SecondScreen::BuildMeasures() {
  auto* frame = Named(new QGroupBox("Measures"), "FrameMeasures");
  auto* grid = new QGridLayout(frame);
  // Of the nine places in Text1 only 6 and 8 get a box. The others stay null, so a loop over the
  // whole array would have to test for that.
  Text1[6] = ReadOnlyBox(frame, Indexed("Text1", 6));
  Text1[8] = ReadOnlyBox(frame, Indexed("Text1", 8));
  // Stands there until LitSorties shows the first output current.
  Text1[8]->setText("4");
  Flow = ReadOnlyBox(frame, "Flow");
  Volume = ReadOnlyBox(frame, "Volume");
  // Wider than the other boxes because it holds a date and a time.
  StartDate = ReadOnlyBox(frame, "StartDate", 150);
  FlowUnitLabels[2] = Named(new QLabel(frame), Indexed("LabelUniteDebit", 2));
  VolumeUnitLabels[0] = Named(new QLabel(frame), Indexed("LabelUniteVolume", 0));

  grid->addWidget(Caption(frame, "Frequency Average (hz)"), 0, 0);
  grid->addWidget(Text1[6], 0, 1);
  grid->addWidget(Caption(frame, "4/20 mA Output"), 1, 0);
  grid->addWidget(Text1[8], 1, 1);
  grid->addWidget(Caption(frame, "Flow"), 2, 0);
  grid->addWidget(Flow, 2, 1);
  grid->addWidget(FlowUnitLabels[2], 2, 2);
  grid->addWidget(Caption(frame, "Volume"), 3, 0);
  grid->addWidget(Volume, 3, 1);
  grid->addWidget(VolumeUnitLabels[0], 3, 2);
  grid->addWidget(Caption(frame, "Start Date/Time"), 4, 0);
  grid->addWidget(StartDate, 4, 1, 1, 2);

  ResetVolume = Named(new QPushButton("Reset Volume", frame), "ResetVolume");
  // Starts unchecked, so nothing is read periodically until the user ticks it.
  DynamicReading = Named(new QCheckBox("Dynamic Reading", frame), "DynamicReading");
  grid->addWidget(ResetVolume, 5, 0);
  grid->addWidget(DynamicReading, 5, 1, 1, 2);
  return frame;
}

QWidget* SecondScreen::BuildPoints() {
  auto* frame = Named(new QGroupBox("Calibration Points"), "FramePoints");
  auto* grid = new QGridLayout(frame);
  // Column 0 stays free in the heading row, since the names of the points stand below it.
  grid->addWidget(Caption(frame, "Flow"), 0, 1);
  grid->addWidget(Caption(frame, "Hz"), 0, 2);
  const char* names[] = {"Low Point", "Middle Point", "High Point"};
  // The index is also that of the maintenance screen's fields which CopyCalibration reads, so the
  // order low, middle, high must stay. Row 0 holds the headings: point 2 goes to row 3, and the
  // button follows in row 4.
  for (int i = 0; i < 3; ++i) {
    ValeurCalibration[i] = ReadOnlyBox(frame, Indexed("ValeurCalibration", i));
    ValeurHz[i] = ReadOnlyBox(frame, Indexed("ValeurHz", i));
    grid->addWidget(Caption(frame, names[i]), i + 1, 0);
    grid->addWidget(ValeurCalibration[i], i + 1, 1);
    grid->addWidget(ValeurHz[i], i + 1, 2);
  }
  CommandCalibration = Named(new QPushButton("Calibration", frame), "CommandCalibration");
  grid->addWidget(CommandCalibration, 4, 0, 1, 3);
  return frame;
}

QWidget* SecondScreen::BuildIdentity() {
  auto* frame = Named(new QGroupBox("Informations"), "FrameInformations");
  auto* grid = new QGridLayout(frame);
  NumeroSerie = Value(frame, "NumeroSerie");
  Version = Value(frame, "Version");
  LabelUnits = Value(frame, "LabelUnits");
  Description = Value(frame, "Description");
  // A long description grows downwards instead of widening the window.
  Description->setWordWrap(true);
  DateProgrammation = Value(frame, "DateProgrammation");
  // The table copies the pointers, so the labels have to be created before it; otherwise it would
  // hold nulls.
  const std::pair<const char*, QLabel*> rows[] = {
      {"Serial N°", NumeroSerie},
      {"Version", Version},
      {"Units", LabelUnits},
      {"Description", Description},
      {"Programming date", DateProgrammation},
  };
  int r = 0;
  for (const auto& [caption, value] : rows) {
    // The caption of the serial number holds a character outside ASCII, so the bytes are read as
    // UTF-8.
    grid->addWidget(Caption(frame, QString::fromUtf8(caption)), r, 0);
    // The row number moves on here, after the caption has used it, so both land in the same row.
    grid->addWidget(value, r++, 1);
  }
  return frame;
}

QWidget* SecondScreen::BuildButtons() {
  // Made without a parent; the layout of content_ takes it over when BuildWindow adds it.
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  Lire = Named(new QPushButton("Read Parameters", bar), "Lire");
  Ecrire = Named(new QPushButton("Write Parameters", bar), "Ecrire");
  Sortir = Named(new QPushButton("Exit", bar), "Sortir");
  row->addWidget(Lire);
  row->addWidget(Ecrire);
  // Pushes Exit to the right edge, away from reading and writing.
  row->addStretch();
  row->addWidget(Sortir);
  return bar;
}

}  // namespace app
