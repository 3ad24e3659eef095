#pragma once
// frmConnect, the device list: every device of the maker's family that answers
// its version request, one line each; a click on a line picks the meter.
// Opened modally by the start-up and the "Connect" menus.
#include <QDialog>
#include <functional>

#include "meter/device_scan.h"
#include "meter/operation_result.h"

class QCheckBox;
class QListWidget;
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

 public slots:
  void Listeeline_Click();
  void ViewAll_Click();
  void ExitEtalonnage_Click();

 private:
  void BuildList();
  void AddLine(const meter::DeviceLine& line, bool inBootloader);
  std::function<meter::OperationResult()> ReadOnly();

  Session& session_;
  bool loading_ = false;
};

}  // namespace app
