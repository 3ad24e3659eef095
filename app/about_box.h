#pragma once
// frmAbout, the About box: the program's name and version, and the valve
// table and size of the maintenance screen's calibration frame.
#include <QDialog>

class QLabel;
class QPushButton;

namespace app {

class Session;

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  frmAbout(Session& session, QWidget* owner);
  static void ShowModal(Session& session, QWidget* owner);

  QLabel* lblTitle;
  QLabel* lblVersion;
  QLabel* lblDescription;
  QPushButton* cmdOK;
  QPushButton* cmdSysInfo;

 public slots:
  void cmdSysInfo_Click();

 private:
  Session& session_;
};

// "Version 2.7.3".
QString ProgramVersionLine();

}  // namespace app
