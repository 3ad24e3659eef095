#pragma once
// The firmware update of several meters from the device list: one line per
// meter in a table, its step as the update goes and what became of it. The
// update runs on a thread of its own (meter/fleet_update.h); its news comes
// back to this window through queued calls, so the window keeps answering.
// It cannot be closed while the run goes: a meter being programmed must not
// be left half written. "Stop" starts no further meter; the one in progress
// finishes its update.
#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "meter/fleet_update.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QThread;

namespace app {

class Session;

class FleetUpdateWindow : public QDialog {
  Q_OBJECT
 public:
  FleetUpdateWindow(Session& session, std::vector<meter::FleetMeter> meters, std::string hexPath,
                    QWidget* parent = nullptr);
  ~FleetUpdateWindow() override;

  // Starts the run; the window shows how it goes and says when it is over.
  void Start();
  bool running() const { return running_; }
  const std::vector<meter::FleetRow>& rows() const { return rows_; }

  QTableWidget* Meters;
  QLabel* Status;
  QPushButton* StopRun;
  QPushButton* CloseWindow;

  // The columns of the table.
  enum Column { Id, Serial, Step, Result, Settings, Backup, Message, ColumnCount };

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class Front;
  void ShowStep(std::uint32_t uniqueId, meter::UpdateStep step);
  void ShowRow(const meter::FleetRow& row);
  void ShowEnd();
  void StopRun_Click();
  int LineOf(std::uint32_t uniqueId) const;
  void SetCell(int line, Column column, const std::string& text);

  Session& session_;
  std::vector<meter::FleetMeter> meters_;
  std::string hexPath_;
  std::unique_ptr<Front> front_;
  QThread* thread_ = nullptr;
  bool running_ = false;
  // Read by the run's thread before it starts each meter.
  std::atomic<bool> stopWanted_ = false;
  std::vector<meter::FleetRow> rows_;
};

// Asks for the HEX file and the go-ahead, then updates `meters` in the window
// above `parent`, modal, until the user closes it after the run.
void UpdateMeters(Session& session, const std::vector<meter::FleetMeter>& meters, QWidget* parent);

}  // namespace app
