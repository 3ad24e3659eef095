// The maintenance screen's field checks and the band labels that follow the
// cut-off frequencies.
#include <QLabel>
#include <QLineEdit>

#include "app/band_labels.h"
#include "app/field_check.h"
#include "app/main_screen.h"
#include "app/session.h"
#include "meter/validation.h"

namespace app {
namespace {

QString Caption(const QLabel* label) {
  return label->text();
}

void SetCaption(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
}

}  // namespace

bool MainScreen::ControleValeur(QLineEdit* Valeur, double Min, double Max) {
  return MarkField(session_, Valeur, Message, Min, Max);
}

// Every box with a range in the settings table checks its text as it changes;
// a valid cut-off frequency also recomposes the band labels around it.
void MainScreen::ConnectValidation() {
  for (QLineEdit* box : findChildren<QLineEdit*>()) {
    const auto range = meter::FindRange(meter::MaintenanceRanges(), box->objectName().toStdString());
    if (!range) continue;
    const bool cutOff = box == CoupureTresBasse || box == CoupureBasse || box == CoupureHaute;
    connect(box, &QLineEdit::textChanged, this, [this, box, range = *range, cutOff] {
      if (ControleValeur(box, range.Min, range.Max) && cutOff) CutOffChanged(box);
    });
  }
}

void MainScreen::CutOffChanged(QLineEdit* box) {
  const std::string v = box->text().toStdString();
  auto right = [](QLabel* label, const std::string& value) {
    SetCaption(label, AjoutDroit(Caption(label).toStdString(), value) + " Hz");
  };
  auto left = [](QLabel* label, const std::string& value) {
    SetCaption(label, AjoutGauche(Caption(label).toStdString(), value));
  };
  if (box == CoupureTresBasse) {
    right(Label1[25], v);
    left(Label1[4], v);
    left(Label1[0], v);
  } else if (box == CoupureBasse) {
    right(Label1[0], v);
    left(Label1[1], v);
    right(Label1[1], CoupureHaute->text().toStdString());
    left(Label1[16], v);
  } else if (box == CoupureHaute) {
    right(Label1[1], v);
    left(Label1[17], v);
    left(Label1[9], v);
  }
}

}  // namespace app
