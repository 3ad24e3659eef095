#pragma once
// A table in a dialog of its own, with a text above it, a question under it
// and the message box's buttons: the differences between a meter and a
// settings file (setting, meter, file), the log of operations.
#include <QDialog>

#include "platform/prompter.h"

class QDialogButtonBox;
class QTableWidget;

namespace app {

class TableDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TableDialog(const platform::TableMessage& table, QWidget* parent = nullptr);

  // The answer of the button that closed the dialog; Cancel for the close box
  // and Escape.
  platform::Answer answer() const { return answer_; }
  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_ = nullptr;
  platform::Answer answer_ = platform::Answer::Cancel;
};

}  // namespace app
