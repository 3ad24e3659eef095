/*
 * Lays out a text, a read-only table, a question and a row of buttons, and turns the button
 * clicked into a platform::Answer. The constructor does the work: ButtonsOf picks the buttons, and
 * the click handler maps the pressed one back through AnswerOf, stores the answer and closes the
 * dialog.
 */
#include "app/table_dialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {
namespace {

QDialogButtonBox::StandardButtons ButtonsOf(platform::Buttons buttons) {
  switch (buttons) {
    case platform::Buttons::Ok:
      return QDialogButtonBox::Ok;
    case platform::Buttons::OkCancel:
      return QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    case platform::Buttons::YesNo:
      return QDialogButtonBox::Yes | QDialogButtonBox::No;
    case platform::Buttons::YesNoCancel:
      return QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel;
    case platform::Buttons::RetryCancel:
      return QDialogButtonBox::Retry | QDialogButtonBox::Cancel;
    case platform::Buttons::AbortRetryIgnore:
      return QDialogButtonBox::Abort | QDialogButtonBox::Retry | QDialogButtonBox::Ignore;
  }
  // Reached only by a value outside the cases above; with no default there, a compiler can warn
  // when a new set of buttons is left out.
  return QDialogButtonBox::Ok;
}

platform::Answer AnswerOf(QDialogButtonBox::StandardButton button) {
  switch (button) {
    case QDialogButtonBox::Ok:
      return platform::Answer::Ok;
    case QDialogButtonBox::Yes:
      return platform::Answer::Yes;
    case QDialogButtonBox::No:
      return platform::Answer::No;
    case QDialogButtonBox::Retry:
      return platform::Answer::Retry;
    case QDialogButtonBox::Abort:
      return platform::Answer::Abort;
    case QDialogButtonBox::Ignore:
      return platform::Answer::Ignore;
    // Takes in the Cancel button and also NoButton, so an unknown button does not count as
    // consent.
    default:
      return platform::Answer::Cancel;
  }
}

QLabel* Words(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TableDialog::TableDialog(const platform::TableMessage& message, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(message.caption));
  auto* layout = new QVBoxLayout(this);
  if (!message.text.empty()) layout->addWidget(Words(message.text, this));

  table_ =
      new QTableWidget(static_cast<int>(message.rows.size()), static_cast<int>(message.columns.size()), this);
  table_->setObjectName("Table");
  QStringList headers;
  for (const auto& column : message.columns) headers << QString::fromStdString(column);
  table_->setHorizontalHeaderLabels(headers);
  for (int row = 0; row < table_->rowCount(); ++row) {
    const auto& cells = message.rows[static_cast<std::size_t>(row)];
    // With 3 columns, a row of 2 cells leaves the last one empty, and a row of 4 loses its fourth.
    for (int column = 0; column < table_->columnCount() && column < static_cast<int>(cells.size());
         ++column) {
      table_->setItem(row, column,
                      new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(column)])));
    }
  }
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  // Comes after the items are set, since the widths are measured from the cells.
  table_->resizeColumnsToContents();
  layout->addWidget(table_);

  if (!message.question.empty()) layout->addWidget(Words(message.question, this));
  auto* buttons = new QDialogButtonBox(ButtonsOf(message.buttons), this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton* button) {
    // Stored before done, whose finished signal may already lead a listener to answer().
    answer_ = AnswerOf(buttons->standardButton(button));
    // No and Abort also close with Accepted, so callers must go by answer() and not by the
    // dialog's result code.
    done(answer_ == platform::Answer::Cancel ? QDialog::Rejected : QDialog::Accepted);
  });
  resize(640, 420);
}

}  // namespace app
