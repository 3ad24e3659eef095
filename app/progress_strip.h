#pragma once
// The status line of an exchange with the meter: what the program is doing
// and how far it has got, laid over the bottom edge of the window whose
// action it is, only while the exchange runs. Laid over rather than added to
// the window's layout, so that the window keeps its size and its controls
// stay where they are.
#include <QFrame>

class QLabel;
class QProgressBar;

namespace app {

class ProgressStrip : public QFrame {
  Q_OBJECT

 public:
  // Object names, for the tests.
  static constexpr const char* kName = "ExchangeProgress";
  static constexpr const char* kTextName = "ExchangeProgressText";
  static constexpr const char* kBarName = "ExchangeProgressBar";

  // The strip of `window`, made on first use.
  static ProgressStrip* Of(QWidget* window);

  // `total` 0: a bar without a count.
  void Show(const QString& text, int done, int total);
  QString Text() const;

 private:
  explicit ProgressStrip(QWidget* window);
  void FitToWindow();

  QLabel* text_;
  QProgressBar* bar_;
};

}  // namespace app
