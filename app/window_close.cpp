#include "app/window_close.h"

#include <QVariant>
#include <QWidget>

namespace app {
namespace {
constexpr const char* kCloseDisabled = "dorvaneCloseDisabled";
}

void EnableCloseButton(QWidget* window, bool enable) {
  if (window == nullptr || !window->isWindow()) return;
  window->setProperty(kCloseDisabled, !enable);
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::CustomizeWindowHint, !enable);
  window->setWindowFlag(Qt::WindowTitleHint, true);
  window->setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  window->setWindowFlag(Qt::WindowCloseButtonHint, enable);
  // Changing the flags hides a shown window; bring it back as it was.
  if (visible) window->show();
}

bool CloseButtonEnabled(const QWidget* window) {
  return !window->property(kCloseDisabled).toBool();
}

}  // namespace app
