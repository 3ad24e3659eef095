#include "app/about_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/session.h"
#include "platform/program_version.h"

namespace app {
namespace {

// The table name and size of the calibration frame: the metric ones unless
// the metric valve list stands on its first entry, as the user screen's units
// label decides (no selection counts as metric there too).
QString Description(const Session& session) {
  if (session.mainWindow == nullptr) return {};
  const auto& store = session.store;
  const bool metric = store.Selected("ComboEquipementsEU") != 0;
  const std::string name = store.Text(metric ? "NomListeEU" : "NomListeUS");
  const std::string size = store.SelectedEntry(metric ? "ComboTaille_0" : "ComboTaille_1");
  return QString::fromStdString(name + " " + size);
}

}  // namespace

QString ProgramVersionLine() {
  return QString("Version %1.%2.%3")
      .arg(platform::kVersionMajor)
      .arg(platform::kVersionMinor)
      .arg(platform::kVersionPatch);
}

frmAbout::frmAbout(Session& session, QWidget* owner) : QDialog(owner), session_(session) {
  setObjectName("frmAbout");
  setWindowTitle("About Dorvane");
  lblTitle = new QLabel(kAppTitle, this);
  lblTitle->setObjectName("lblTitle");
  QFont big = lblTitle->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  lblTitle->setFont(big);
  lblVersion = new QLabel(ProgramVersionLine(), this);
  lblVersion->setObjectName("lblVersion");
  lblDescription = new QLabel(Description(session), this);
  lblDescription->setObjectName("lblDescription");
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdSysInfo = new QPushButton("&System Info...", this);
  cmdSysInfo->setObjectName("cmdSysInfo");
  cmdSysInfo->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdSysInfo);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addWidget(lblVersion);
  layout->addWidget(lblDescription);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(380, 200);

  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::ShowModal(Session& session, QWidget* owner) {
  frmAbout box(session, owner);
  box.exec();
}

void frmAbout::cmdSysInfo_Click() {
  // The system-information tool is a Windows program; no equivalent is
  // started elsewhere.
  session_.Say("System Information Is Unavailable At This Time", windowTitle().toStdString(),
               platform::Icon::Information);
}

}  // namespace app
