#pragma once
// The range mark both screens give a typed field, and the background colour
// a screen gives a box to mark it.
#include <QColor>

class QLabel;
class QLineEdit;

namespace app {

class Session;

void SetBackground(QLineEdit* box, const QColor& colour);

// ControleValeur: the field turns red (250, 100, 100) with the reason in
// `messageLine` and its tool tip, or white with both emptied. The focus moves
// to a failing field that is visible.
bool MarkField(Session& session, QLineEdit* field, QLabel* messageLine, double Min, double Max);

}  // namespace app
