/*
 * Emits clicked() on the left button's press, not its release, before QLabel's own handling.
 */
#include "app/click_label.h"

#include <QMouseEvent>

namespace app {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(event);
}

}  // namespace app
