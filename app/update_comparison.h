#pragma once
// What the firmware update shows after its last read: the settings that differ
// from the backup made before it, in a table (setting, meter, backup), with a
// button that puts the backup's settings back.
#include <QDialog>
#include <vector>

#include "meter/settings_compare.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace app {

class Session;

class UpdateComparison : public QDialog {
  Q_OBJECT
 public:
  UpdateComparison(Session& session, const std::vector<meter::Difference>& differences,
                   QWidget* parent = nullptr);

  // Shows the table modally; true when the user chose to restore the backup.
  bool AskRestore();

  QLabel* Heading;
  QTableWidget* Differences;
  QPushButton* RestoreBackup;
  QPushButton* Sortir;
};

// The lines "name: meter value -> backup value", one per difference, as
// readable texts.
std::string DifferenceLines(const std::vector<meter::Difference>& differences);

}  // namespace app
