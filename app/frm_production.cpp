#include "app/frm_production.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/click_label.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "config/message_keys.h"
#include "meter/gestion_date.h"

namespace app {
namespace {

constexpr const char* kReportNotWritten = config::keys::kReportNotWritten;

std::string S(const QString& text) {
  return text.toStdString();
}

std::string TitleOf(const QWidget* screen, const char* name, const char* fallback) {
  const auto* frame = screen->findChild<const QGroupBox*>(name);
  return frame ? S(frame->title()) : std::string(fallback);
}

// What the maintenance screen shows in `name`, or `fallback` when it shows
// nothing there.
std::string Shown(const meter::ScreenValues& store, const char* name, const char* fallback) {
  std::string text = store.Text(name);
  return text.empty() ? std::string(fallback) : text;
}

// One table's valve choice: its name, size and valve type; taken only when a
// valve type is selected past the list's first, empty, entry.
report::ValveChoice Choice(const meter::ScreenValues& store, const char* name, const char* sizes,
                           const char* valves) {
  return {store.Selected(valves) > 0, store.Text(name), store.SelectedEntry(sizes),
          store.SelectedEntry(valves)};
}

}  // namespace

std::vector<report::ReportControl> ReportControlsOf(const QWidget* screen) {
  using Kind = report::ReportControl::Kind;
  std::vector<report::ReportControl> controls;
  if (!screen) return controls;
  for (const QWidget* w : screen->findChildren<const QWidget*>()) {
    report::ReportControl c;
    c.tag = S(w->property("Tag").toString());
    if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
      c.kind = Kind::Check;
      c.text = S(check->text());
      c.checked = check->isChecked();
    } else if (qobject_cast<const QRadioButton*>(w)) {
      continue;
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      c.kind = Kind::Caption;
      c.text = S(button->text());
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
      c.kind = Kind::Caption;
      c.text = S(label->text());
    } else if (const auto* box = qobject_cast<const QLineEdit*>(w)) {
      // The edit line inside an editable list belongs to the list.
      if (qobject_cast<const QComboBox*>(w->parentWidget())) continue;
      c.kind = Kind::Value;
      c.text = S(box->text());
    } else if (const auto* list = qobject_cast<const QComboBox*>(w)) {
      c.kind = Kind::Value;
      c.text = S(list->currentText());
    } else {
      continue;
    }
    controls.push_back(std::move(c));
  }
  return controls;
}

frmProduction::frmProduction(Session& session, QWidget* owner) : QDialog(owner), session_(session) {
  setObjectName("frmProduction");
  setWindowTitle("Production");
  LabelNumeroCommande = new QLabel(QString::fromUtf8("N° de Commande"), this);
  LabelNumeroCommande->setObjectName("LabelNumeroCommande");
  Commande = new QLineEdit(this);
  Commande->setObjectName("Commande");
  Commentaires = new QPlainTextEdit(this);
  Commentaires->setObjectName("Commentaires");
  PrintReport = new QPushButton("Rapport", this);
  PrintReport->setObjectName("PrintReport");
  auto* grid = new QGridLayout(this);
  grid->addWidget(LabelNumeroCommande, 0, 0);
  grid->addWidget(Commande, 0, 1);
  grid->addWidget(Commentaires, 1, 0, 1, 2);
  grid->addWidget(PrintReport, 2, 1, Qt::AlignRight);
  resize(420, 260);
  connect(PrintReport, &QPushButton::clicked, this, &frmProduction::PrintReport_Click);
}

void frmProduction::ShowModal(Session& session, QWidget* owner) {
  auto* window = owner->findChild<frmProduction*>(QString(), Qt::FindDirectChildrenOnly);
  if (!window) window = new frmProduction(session, owner);
  window->exec();
}

report::ReportContent frmProduction::Content() const {
  const meter::ScreenValues& m = session_.store;
  report::ReportContent c;
  // The PC's date and time in the text of every date the program shows (the
  // user's short date and the time with its seconds), taken straight from
  // the calendar: a meter stamp would move leap days and stop in 2038.
  c.now = meter::TexteDateHeure(meter::LocalNow(session_.clock()));
  c.orderCaption = S(LabelNumeroCommande->text());
  c.order = S(Commande->text());
  c.comments = S(Commentaires->toPlainText());
  c.versionCaption = Shown(m, "LabelVersion", "Version");
  c.version = m.Text("Version");
  c.serialCaption = Shown(m, "Label1_20", "Serial N°");
  c.serial = m.Text("NumeroSerie");
  c.dateCaption = Shown(m, "Label2", "Programming date");
  c.date = m.Text("DateProgrammation");
  // The report takes every control that carries a Tag, in the order the
  // window holds them: a walk of the window itself, as for the user screen.
  c.collected = report::CollectByTag(ReportControlsOf(session_.mainWindow));
  const auto user = report::CollectByTag(ReportControlsOf(session_.userScreen));
  c.collected.insert(c.collected.end(), user.begin(), user.end());
  c.parametersCaption = Shown(m, "FrameParameters", "Parameters");
  c.calibrationCaption = m.Text("FrameCalibration");
  c.sizeCaption = m.Text("LabelSize");
  c.metric = Choice(m, "NomListeEU", "ComboTaille_0", "ComboEquipementsEU");
  c.us = Choice(m, "NomListeUS", "ComboTaille_1", "ComboEquipementsUS");
  c.cutOffs = {m.Text("CoupureTresBasse"), m.Text("CoupureBasse"), m.Text("CoupureHaute")};
  for (int i = 0; i < 3; ++i) c.pointHz[i] = m.Text("ValeurHz_" + std::to_string(i));
  c.outputCaption = session_.userScreen ? TitleOf(session_.userScreen, "FrameOutput", "Output Parameters")
                                        : std::string("Output Parameters");
  return c;
}

void frmProduction::PrintReport_Click() {
  bool moved = false;
  const auto folder = report::ReportFolder(session_.folder(), moved);
  const auto proposed = report::ProposedReportPath(folder, S(Commande->text()));
  platform::FileDialog dialog;
  dialog.filter = "Log Files (*.LOG)|*.LOG";
  dialog.startFolder = folder.string();
  dialog.defaultName = proposed.filename().string();
  dialog.appends = true;  // the report is added to an existing log
  const auto chosen = session_.prompter().saveFile(dialog);
  if (!chosen || chosen->empty()) return;
  const auto block = report::EncodeReport(report::BuildReportLines(Content()));
  const std::string error = report::AppendToFile(std::filesystem::u8path(*chosen), block);
  if (!error.empty()) {
    // The log is left as it was; the window stays open for another choice.
    session_.Say(session_.LookupMessage(kReportNotWritten) + ": " + *chosen + " (" + error + ")", kAppTitle,
                 platform::Icon::Critical);
    return;
  }
  if (moved)
    session_.Say(session_.LookupMessage(config::keys::kReportWrittenTo) + " " + *chosen, kAppTitle,
                 platform::Icon::Information);
  hide();
}

}  // namespace app
