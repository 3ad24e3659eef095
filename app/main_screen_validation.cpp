// The maintenance screen's field checks and the band labels that follow the
// cut-off frequencies.
#include <QLabel>
#include <QLineEdit>

#include "app/band_labels.h"
#include "app/field_check.h"
#include "app/main_screen.h"
#include "app/session.h"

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

void MainScreen::ConnectValidation() {
  struct Range {
    QLineEdit* box;
    double min;
    double max;
  };
  const Range ranges[] = {
      {Text1[4], 1, 100},
      {Text1[5], 1, 1000},
      {Text1[10], 0, 20},
      {Text1[11], 3, 1000},
      {Text1[12], 0, 3600},
      {Text1[13], 1, 20},
      {Text1[14], 1, 20},
      {Text1[15], 1, 20},
      {Text1[23], 1, 20},
      {Text1[24], 1, 20},
      {Text1[19], 0, 2000},
      {Text1[20], 3, 20},
      {Text1[21], 0, 1000},
      {MinCalibration, 0, 1000000},
      {MaxCalibration, 0, 1000000},
      {ValeurCalibration[0], 0, 1000000},
      {ValeurCalibration[1], 0, 1000000},
      {ValeurCalibration[2], 0, 1000000},
      {ValeurHz[0], 1, 2000},
      {ValeurHz[1], 1, 2000},
      {ValeurHz[2], 1, 2000},
  };
  for (const Range& range : ranges) {
    connect(range.box, &QLineEdit::textChanged, this,
            [this, range] { ControleValeur(range.box, range.min, range.max); });
  }
  for (QLineEdit* cutoff : {CoupureTresBasse, CoupureBasse, CoupureHaute}) {
    connect(cutoff, &QLineEdit::textChanged, this, [this, cutoff] {
      if (ControleValeur(cutoff, 0, 255)) CoupureChanged(cutoff);
    });
  }
}

void MainScreen::CoupureChanged(QLineEdit* box) {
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
