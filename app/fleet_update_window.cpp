/*
 * Shows the update of several meters in a modal table while a worker thread carries it out.
 * UpdateMeters picks the HEX file, asks for the go-ahead and opens the window; Start launches the
 * thread, which runs meter::RunFleetUpdate and reports through Front. Front queues each report to
 * the window's thread, where ShowStep and ShowRow fill the meter's line and ShowEnd closes the
 * account once the thread has finished. Widgets and rows_ are touched on the window's thread
 * alone; stopWanted_ is what the worker reads directly. While running_ is true, neither reject nor
 * closeEvent lets the window go.
 */
#include "app/fleet_update_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <cstdio>

#include "app/finish_update.h"
#include "app/fleet_setup.h"
#include "app/hex_file_choice.h"
#include "app/session.h"
#include "meter/unique_id_text.h"
#include "meter/update_steps.h"

namespace app {
namespace {}  // namespace

// Called from the worker: hands each piece of news to the window's thread.
class FleetUpdateWindow::Front : public meter::FleetFront {
 public:
  explicit Front(FleetUpdateWindow& window) : window_(window) {}
  void Entering(std::uint32_t uniqueId, meter::UpdateStep step) override {
    QMetaObject::invokeMethod(
        &window_, [this, uniqueId, step] { window_.ShowStep(uniqueId, step); }, Qt::QueuedConnection);
  }
  // The row is captured by value: the queued call runs later, when the worker's reference may no
  // longer be valid.
  void Ended(const meter::FleetRow& row) override {
    QMetaObject::invokeMethod(
        &window_, [this, row] { window_.ShowRow(row); }, Qt::QueuedConnection);
  }
  // Read straight from the worker's thread, without a queued call, which is why the flag is
  // atomic.
  bool StopWanted() override { return window_.stopWanted_; }

 private:
  FleetUpdateWindow& window_;
};

FleetUpdateWindow::FleetUpdateWindow(Session& session, std::vector<meter::FleetMeter> meters,
                                     std::string hexPath, QWidget* parent)
    : QDialog(parent),
      session_(session),
      meters_(std::move(meters)),
      hexPath_(std::move(hexPath)),
      front_(std::make_unique<Front>(*this)) {
  setObjectName("FleetUpdateWindow");
  setWindowTitle("Firmware update");
  setModal(true);
  Meters = new QTableWidget(static_cast<int>(meters_.size()), ColumnCount, this);
  Meters->setObjectName("Meters");
  Meters->setHorizontalHeaderLabels(
      {"Meter", "Serial number", "Step", "Result", "Settings", "Backup", "Message"});
  Meters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Meters->verticalHeader()->hide();
  Meters->horizontalHeader()->setStretchLastSection(true);
  // Every cell gets its item here, because SetCell and ShowEnd use item() without checking for
  // null. Lines follow the order of meters_, so an index into meters_ is also a table line.
  for (int line = 0; line < Meters->rowCount(); ++line) {
    for (int column = 0; column < ColumnCount; ++column) Meters->setItem(line, column, new QTableWidgetItem);
    SetCell(line, Id, meter::UniqueIdText(meters_[static_cast<std::size_t>(line)].uniqueId));
    SetCell(line, Result, "waiting");
  }
  Status = new QLabel(this);
  Status->setObjectName("Status");
  Status->setWordWrap(true);
  StopRun = new QPushButton("Stop", this);
  StopRun->setObjectName("StopRun");
  // A push button in a dialog is an auto-default one unless told otherwise; with this off, Enter
  // does not press Stop by accident.
  StopRun->setAutoDefault(false);
  StopRun->setEnabled(false);
  connect(StopRun, &QPushButton::clicked, this, &FleetUpdateWindow::StopRun_Click);
  CloseWindow = new QPushButton("Close", this);
  CloseWindow->setObjectName("CloseWindow");
  CloseWindow->setAutoDefault(false);
  connect(CloseWindow, &QPushButton::clicked, this, &FleetUpdateWindow::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Status, 1);
  buttons->addWidget(StopRun);
  buttons->addWidget(CloseWindow);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Meters);
  layout->addLayout(buttons);
  resize(820, 120 + 30 * Meters->rowCount());
}

// The thread's function uses front_ and this window, so both must outlive it: wait() blocks until
// the run has ended, before any member is destroyed.
FleetUpdateWindow::~FleetUpdateWindow() {
  // The close is refused while the run goes; this is the last guard.
  if (thread_ != nullptr) thread_->wait();
}

// Works once per window: thread_ is not cleared after the run, so a later call returns at the
// first line.
void FleetUpdateWindow::Start() {
  if (running_ || thread_ != nullptr) return;
  running_ = true;
  CloseWindow->setEnabled(false);
  StopRun->setEnabled(true);
  Status->setText("Updating the meters, one at a time. Leave them plugged in and powered.");
  meter::FleetPlan plan{meters_, 1, true};
  // The setup is built in the capture, so FleetSetupFor still runs on the window's thread; the
  // worker gets its own copies of plan and setup.
  thread_ = QThread::create([this, plan, setup = FleetSetupFor(session_, hexPath_)] {
    auto rows = meter::RunFleetUpdate(plan, setup, *front_);
    // Posted before the thread finishes, so rows_ is filled by the time ShowEnd reads it.
    QMetaObject::invokeMethod(
        this, [this, rows = std::move(rows)] { rows_ = rows; }, Qt::QueuedConnection);
  });
  thread_->setParent(this);
  // Queued after every piece of news the run sent.
  connect(thread_, &QThread::finished, this, &FleetUpdateWindow::ShowEnd, Qt::QueuedConnection);
  thread_->start();
}

void FleetUpdateWindow::ShowStep(std::uint32_t uniqueId, meter::UpdateStep step) {
  const int line = LineOf(uniqueId);
  if (line < 0) return;
  SetCell(line, Step, std::string(meter::Describe(step)));
  SetCell(line, Result, "under way");
}

// Fills the line from the meter's final row. Message is put together from up to three sources: the
// row's own message, the way back after ". ", then each warning that is not empty after "; ". With
// no message and no way back, a lock warning "A" and a log error "B" give "A; B", without a
// leading separator.
void FleetUpdateWindow::ShowRow(const meter::FleetRow& row) {
  const int line = LineOf(row.uniqueId);
  if (line < 0) return;
  if (row.serialNumber) SetCell(line, Serial, std::to_string(*row.serialNumber));
  SetCell(line, Result, std::string(meter::Describe(row.result)));
  SetCell(line, Settings, std::string(meter::Describe(row.settings)));
  SetCell(line, Backup, row.backup.string());
  std::string message = row.message;
  // An update left unfinished: how it is finished, and where the settings are.
  if (row.unfinished && row.result != meter::FleetResult::Done) {
    const std::string back = WayBackOfMeter(session_, static_cast<std::int32_t>(row.uniqueId));
    if (!back.empty()) message += (message.empty() ? "" : ". ") + back;
  }
  for (const auto* warning : {&row.lockWarning, &row.journalError, &row.logError})
    if (!warning->empty()) message += (message.empty() ? "" : "; ") + *warning;
  SetCell(line, Message, message);
  Meters->resizeColumnsToContents();
}

// Only raises the flag; running_ stays true, and the window stays locked, until the thread ends
// and ShowEnd runs.
void FleetUpdateWindow::StopRun_Click() {
  if (!running_) return;
  stopWanted_ = true;
  StopRun->setEnabled(false);
  // The meter being updated may be in its programming: it is never cut short.
  Status->setText(
      "Stopping after the meters in progress: their update goes on to its end; no further meter is "
      "started.");
}

void FleetUpdateWindow::ShowEnd() {
  running_ = false;
  StopRun->setEnabled(false);
  CloseWindow->setEnabled(true);
  // The meters the run never started had no news of their own.
  for (const auto& row : rows_)
    if (row.result == meter::FleetResult::NotStarted) ShowRow(row);
  int done = 0;
  // The count goes by the text of the Result cell, which must be exactly "done"; rewording that
  // result changes the total shown here.
  for (int line = 0; line < Meters->rowCount(); ++line)
    done += Meters->item(line, Result)->text() == "done" ? 1 : 0;
  const QString words = stopWanted_ ? "The update was stopped: %1 of %2 meters updated."
                                    : "The update is over: %1 of %2 meters updated.";
  Status->setText(words.arg(done).arg(Meters->rowCount()));
}

// Escape arrives here without passing through closeEvent, so the run has to be checked in both.
void FleetUpdateWindow::reject() {
  if (!running_) QDialog::reject();
}

void FleetUpdateWindow::closeEvent(QCloseEvent* event) {
  if (!running_) {
    QDialog::closeEvent(event);
    return;
  }
  // A meter may be in the middle of its programming.
  Status->setText("The update is still running: the window can be closed once every meter is over.");
  event->ignore();
}

// Gives the first line with this id, or -1 for an id that is not in the table, which callers
// ignore.
int FleetUpdateWindow::LineOf(std::uint32_t uniqueId) const {
  for (std::size_t at = 0; at < meters_.size(); ++at)
    if (meters_[at].uniqueId == uniqueId) return static_cast<int>(at);
  return -1;
}

void FleetUpdateWindow::SetCell(int line, Column column, const std::string& text) {
  Meters->item(line, column)->setText(QString::fromStdString(text));
}

void UpdateMeters(Session& session, const std::vector<meter::FleetMeter>& meters, QWidget* parent) {
  if (meters.empty()) return;
  const auto hexPath = ChooseHexFile(session);
  if (!hexPath) return;
  std::string names;
  for (const auto& meter : meters) names += (names.empty() ? "" : ", ") + meter::UniqueIdText(meter.uniqueId);
  const std::string question = "Update the firmware of the meters " + names + " with " + *hexPath +
                               "?\r\n\r\nEach meter is read, saved to a backup, programmed and given its "
                               "settings back, one after the other. Leave every meter plugged in and "
                               "powered until the table says it is over.";
  if (session.Say(question, kAppTitle, platform::Icon::Question, platform::Buttons::YesNo) !=
      platform::Answer::Yes)
    return;
  // No timer tick of the screens may talk to a meter while the run goes.
  Session::BusyScope busy(session);
  // Declared after the busy scope, so it is destroyed first: its destructor waits for the thread
  // while the session is still marked busy.
  FleetUpdateWindow window(session, meters, *hexPath, parent);
  window.show();
  // The worker's reports queue up until exec() runs the event loop that delivers them.
  window.Start();
  window.exec();
}

}  // namespace app
