#pragma once
// frmConnect, the device list: every device of the maker's family that answers
// its version request, one line each; a click on a line picks the meter.
// Dorvane lines carry a tick: "Update Firmware..." updates the ticked meters
// together (app/fleet_update_window.h).
// Opened modally by the start-up and the "Connect" menus.
#include <QDialog>
#include <functional>

#include "meter/device_scan.h"
#include "meter/fleet_update.h"
#include "meter/operation_result.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace app {

class Session;

class frmConnect : public QDialog {
  Q_OBJECT
 public:
  frmConnect(Session& session, QWidget* parent = nullptr);

  // Shows the window, builds the list under a busy pointer and waits until
  // the user picks a line, cancels or closes the window.
  static void ShowModal(Session& session, QWidget* parent);

  // Opening the window: "View All" cleared, the list built.
  void Load();
  bool loading() const { return loading_; }

  QListWidget* Listeeline;
  QCheckBox* ViewAll;
  QPushButton* ExitEtalonnage;
  QPushButton* UpdateFirmware;

 public slots:
  void Listeeline_Click();
  void ViewAll_Click();
  void ExitEtalonnage_Click();
  void UpdateFirmware_Click();

 private:
  void BuildList();
  void AddLine(const meter::DeviceLine& line, bool inBootloader);
  void WidenToLines();
  std::function<meter::OperationResult()> ReadOnly();
  void Ticked(QListWidgetItem* item);
  std::vector<meter::FleetMeter> TickedMeters() const;

  Session& session_;
  bool loading_ = false;
  // Set while the click that changed a tick is handled: it picks nothing.
  bool ticking_ = false;
};

}  // namespace app
