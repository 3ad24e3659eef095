/*
 * Turns the list of settings that differ into something the user can read, as a dialog with a
 * table or as plain text. The constructor copies the list into table cells once, so later changes
 * to the list do not reach an open dialog. AskRestore then runs the dialog until a button or a
 * close request ends it and reduces the outcome to yes or no. DifferenceLines needs no dialog.
 */
#include "app/update_comparison.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/session.h"
#include "config/message_keys.h"

namespace app {
UpdateComparison::UpdateComparison(Session& session, const std::vector<meter::Difference>& differences,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName("UpdateComparison");
  setWindowTitle(kAppTitle);
  Heading = new QLabel(QString::fromStdString(session.LookupMessage(config::keys::kSettingsDiffer)), this);
  Heading->setWordWrap(true);
  Differences = new QTableWidget(static_cast<int>(differences.size()), 3, this);
  Differences->setObjectName("Differences");
  Differences->setHorizontalHeaderLabels({"Setting", "Meter", "Backup"});
  Differences->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Differences->verticalHeader()->hide();
  for (int row = 0; row < static_cast<int>(differences.size()); ++row) {
    const auto& d = differences[static_cast<std::size_t>(row)];
    // The order must match the header labels: the left text stands under "Meter", the right text
    // under "Backup".
    const std::string cells[] = {d.name, d.leftText, d.rightText};
    for (int column = 0; column < 3; ++column)
      Differences->setItem(row, column, new QTableWidgetItem(QString::fromStdString(cells[column])));
  }
  // Measured only now because the widths come from the filled cells; the last column then takes
  // the spare width.
  Differences->resizeColumnsToContents();
  Differences->horizontalHeader()->setStretchLastSection(true);
  RestoreBackup = new QPushButton(
      QString::fromStdString(session.LookupMessage(config::keys::kRestoreBackupSettings)), this);
  RestoreBackup->setObjectName("RestoreBackup");
  Sortir = new QPushButton("Close", this);
  Sortir->setObjectName("Sortir");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(RestoreBackup);
  buttons->addWidget(Sortir);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Heading);
  layout->addWidget(Differences);
  layout->addLayout(buttons);
  resize(560, 360);
  connect(RestoreBackup, &QPushButton::clicked, this, &QDialog::accept);
  connect(Sortir, &QPushButton::clicked, this, &QDialog::reject);
}

bool UpdateComparison::AskRestore() {
  setWindowModality(Qt::ApplicationModal);
  // Escape and the close box end in reject as well, so only the restore button gives true.
  return exec() == QDialog::Accepted;
}

std::string DifferenceLines(const std::vector<meter::Difference>& differences) {
  std::string lines;
  // The line break comes first, so the result can follow a heading directly: name "A" with "1" and
  // "2" gives a break and then "A: 1 -> 2". An empty list gives an empty string.
  for (const auto& d : differences) lines += "\r\n" + d.name + ": " + d.leftText + " -> " + d.rightText;
  return lines;
}

}  // namespace app
