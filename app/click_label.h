#pragma once
// A label that reports a click, as the valve tables' name labels do.
#include <QLabel>

namespace app {

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace app
