#include "app/frm_connect.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/finish_update.h"
#include "app/fleet_update_window.h"
#include "app/meter_recovery.h"
#include "app/session.h"
#include "meter/device_scan.h"
#include "meter/version.h"
#include "platform/meter_lock.h"

namespace app {
namespace {

// The hourglass for the time of a scan; a silent device holds it for the
// driver's whole time limit.
class BusyPointer {
 public:
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

constexpr int kUniqueIdRole = Qt::UserRole;
// Set on the line of a meter waiting in its boot loader.
constexpr int kBootloaderRole = Qt::UserRole + 1;
// Set on the line of a meter whose last firmware update did not finish.
constexpr int kUnfinishedRole = Qt::UserRole + 2;

}  // namespace

frmConnect::frmConnect(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
  setObjectName("frmConnect");
  setWindowTitle("Halyx");
  setModal(true);
  Listeeline = new QListWidget(this);
  Listeeline->setObjectName("Listeeline");
  ViewAll = new QCheckBox("View All", this);
  ViewAll->setObjectName("ViewAll");
  ExitEtalonnage = new QPushButton("Cancel", this);
  ExitEtalonnage->setObjectName("ExitEtalonnage");
  ExitEtalonnage->setAutoDefault(false);
  UpdateFirmware = new QPushButton("Update Firmware\u2026", this);
  UpdateFirmware->setObjectName("UpdateFirmware");
  UpdateFirmware->setAutoDefault(false);
  UpdateFirmware->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ViewAll);
  buttons->addStretch();
  buttons->addWidget(UpdateFirmware);
  buttons->addWidget(ExitEtalonnage);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Listeeline);
  layout->addLayout(buttons);
  resize(340, 240);

  connect(Listeeline, &QListWidget::itemClicked, this, &frmConnect::Listeeline_Click);
  connect(Listeeline, &QListWidget::itemActivated, this, &frmConnect::Listeeline_Click);
  connect(ViewAll, &QCheckBox::clicked, this, &frmConnect::ViewAll_Click);
  connect(ExitEtalonnage, &QPushButton::clicked, this, &frmConnect::ExitEtalonnage_Click);
  connect(Listeeline, &QListWidget::itemChanged, this, &frmConnect::Ticked);
  connect(UpdateFirmware, &QPushButton::clicked, this, &frmConnect::UpdateFirmware_Click);
}

void frmConnect::ShowModal(Session& session, QWidget* parent) {
  frmConnect window(session, parent);
  window.show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  window.Load();
  window.exec();
}

void frmConnect::Load() {
  loading_ = true;
  ViewAll->setChecked(false);
  BuildList();
  loading_ = false;
}

void frmConnect::BuildList() {
  BusyPointer busy;
  Session::BusyScope exchange(session_);
  Listeeline->clear();
  UpdateFirmware->setEnabled(false);
  const meter::DeviceList list = meter::ScanDevices(session_.state, session_.usb(), session_.link());
  for (const auto* lines : {&list.lines, &list.inUse, &list.bootloaders})
    for (const auto& line : *lines) AddLine(line, lines == &list.bootloaders);
  if (list.selected >= 0) Listeeline->setCurrentRow(list.selected);
  WidenToLines();
}

// A meter in use by another program, or one whose last update did not
// finish, has a long line: the window widens to show it whole, as far as
// the screen allows, rather than hide its end behind a scroll bar.
void frmConnect::WidenToLines() {
  const int needed = Listeeline->sizeHintForColumn(0) + 2 * Listeeline->frameWidth() +
                     Listeeline->verticalScrollBar()->sizeHint().width();
  const int missing = needed - Listeeline->width();
  if (missing <= 0) return;
  const int room = screen() ? screen()->availableGeometry().width() : width() + missing;
  resize(std::min(width() + missing, room), height());
}

void frmConnect::AddLine(const meter::DeviceLine& line, bool inBootloader) {
  // A meter whose last update did not finish says so on its line: picking it
  // offers to finish the update.
  const bool unfinished = UnfinishedUpdateOf(session_, line.uniqueId).has_value();
  const std::string text = unfinished ? line.text + " \u2014 last update did not finish" : line.text;
  auto* item = new QListWidgetItem(QString::fromStdString(text), Listeeline);
  item->setData(kUniqueIdRole, line.uniqueId);
  if (inBootloader) item->setData(kBootloaderRole, true);
  if (unfinished) item->setData(kUnfinishedRole, true);
  // A running Dorvane that nobody else holds, or one that an unfinished
  // update left in its boot loader, can be updated with others.
  const bool running = !inBootloader && !line.inUseBy && line.productType == meter::kDorvaneProductType;
  if (running || (inBootloader && unfinished)) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void frmConnect::Ticked(QListWidgetItem* item) {
  if (loading_ || !(item->flags() & Qt::ItemIsUserCheckable)) return;
  // The view reports the click that toggled the tick right after this: it
  // must not pick the meter. Anything later is a click of its own.
  ticking_ = true;
  QTimer::singleShot(0, this, [this] { ticking_ = false; });
  UpdateFirmware->setEnabled(!TickedMeters().empty());
}

std::vector<meter::FleetMeter> frmConnect::TickedMeters() const {
  std::vector<meter::FleetMeter> meters;
  for (int row = 0; row < Listeeline->count(); ++row) {
    const auto* item = Listeeline->item(row);
    if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
      meters.push_back({static_cast<std::uint32_t>(item->data(kUniqueIdRole).toInt()),
                        item->data(kBootloaderRole).toBool()});
  }
  return meters;
}

void frmConnect::UpdateFirmware_Click() {
  UpdateMeters(session_, TickedMeters(), this);
  // What the run left: new versions, and the marks of updates left unfinished.
  loading_ = true;
  BuildList();
  loading_ = false;
}

void frmConnect::Listeeline_Click() {
  if (loading_ || ticking_) return;
  QListWidgetItem* item = Listeeline->currentItem();
  if (item == nullptr) return;
  // A meter that another program talks to is not touched: the lock says who
  // has it, and the list stays open for another choice.
  const std::int32_t id = item->data(kUniqueIdRole).toInt();
  if (item->data(kBootloaderRole).toBool()) {
    // A meter in its boot loader can only be programmed; once it runs again
    // it is the picked meter, and its lock the screens'. Until then the
    // screens keep their meter, and its lock.
    std::optional<platform::MeterLock> lock;
    if (!session_.HoldsMeter(id) && !(lock = session_.LockMeter(id))) return;
    const auto finish = item->data(kUnfinishedRole).toBool() ? OfferToFinish(session_, id, true, ReadOnly())
                                                             : FinishChoice::NothingToFinish;
    if (finish == FinishChoice::Failed) return;
    if (finish != FinishChoice::Finished && !RecoverMeter(session_, id)) return;
    if (lock) session_.KeepMeterLock(std::move(*lock));
    accept();
    return;
  }
  if (!session_.OwnMeter(id)) return;
  session_.state.UsbId = item->data(kUniqueIdRole).toInt();
  session_.state.connected = true;
  session_.state.TimeOut = false;
  // A failed finish has said what to do; the list stays open for another try.
  if (item->data(kUnfinishedRole).toBool() &&
      OfferToFinish(session_, id, false, ReadOnly()) == FinishChoice::Failed)
    return;
  accept();
}

// The meter's block alone: the screens read it themselves once the list closes.
std::function<meter::OperationResult()> frmConnect::ReadOnly() {
  return [this] { return session_.operations().ReadBlock(); };
}

void frmConnect::ViewAll_Click() {
  loading_ = true;
  BuildList();
  loading_ = false;
}

void frmConnect::ExitEtalonnage_Click() {
  session_.state.TimeOut = true;
  reject();
}

}  // namespace app
