#pragma once
// frmProduction, the production report window: an order number, free
// comments, and "Rapport", which appends a block of every setting shown on
// both screens to a log file. The window keeps its texts between reports.
#include <QDialog>
#include <vector>

#include "app/production_report.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

class Session;

class frmProduction : public QDialog {
  Q_OBJECT
 public:
  frmProduction(Session& session, QWidget* owner);

  // Opens the owner's report window, modal; the same window each time.
  static void ShowModal(Session& session, QWidget* owner);

  QLabel* LabelNumeroCommande = nullptr;
  QLineEdit* Commande = nullptr;
  QPlainTextEdit* Commentaires = nullptr;
  QPushButton* PrintReport = nullptr;

 public slots:
  void PrintReport_Click();

 private:
  report::ReportContent Content() const;

  Session& session_;
};

// The controls of a screen as the report sees them, in the screen's order.
std::vector<report::ReportControl> ReportControlsOf(const QWidget* screen);

}  // namespace app
