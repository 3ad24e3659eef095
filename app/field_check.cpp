/*
 * Checks a typed number against a range and shows the verdict on its field. One text carries that
 * verdict: while it is empty the field is valid, and the colour, message line, tool tip, focus and
 * result all follow from it.
 */
#include "app/field_check.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "app/number_text.h"
#include "app/session.h"
#include "config/message_keys.h"

namespace app {

// Works on a copy of the box's palette and changes only its Base role, so the other colours stay.
void SetBackground(QLineEdit* box, const QColor& colour) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, colour);
  box->setPalette(palette);
}

bool MarkField(Session& session, QLineEdit* field, QLabel* messageLine, double Min, double Max) {
  QString text;
  const std::optional<double> number = NumberIn(field->text());
  if (!number) {
    text = QString::fromStdString(session.LookupMessage(config::keys::kValueMustBeNumeric));
  } else if (*number < Min || *number > Max) {
    // Both limits belong to the range: for 4 to 20, 4 and 20 pass and 20.1 comes here.
    text = QString::fromStdString(session.LookupMessage(config::keys::kValueMustBeBetween)) + " " +
           GeneralText(Min) + " " + QString::fromStdString(session.LookupMessage(config::keys::kAnd)) + " " +
           GeneralText(Max);
  }
  const bool valid = text.isEmpty();
  SetBackground(field, valid ? QColor(255, 255, 255) : QColor(250, 100, 100));
  messageLine->setText(text);
  field->setToolTip(text);
  if (!valid && field->isVisible()) field->setFocus();
  return valid;
}

}  // namespace app
