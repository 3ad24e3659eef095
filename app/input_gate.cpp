/*
 * Filters events for the whole application before their receivers see them. While closed_ is above
 * zero, returning true swallows user input, and paints and timers still pass. At zero everything
 * passes, and last_ is updated on the way, before the receiver's own handler runs.
 */
#include "app/input_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>

namespace app {
namespace {

bool UserInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// A window that is gone by the time its click has an effect: a message box,
// a file dialog, a menu.
bool Transient(const QWidget* window) {
  return qobject_cast<const QMessageBox*>(window) != nullptr ||
         qobject_cast<const QFileDialog*>(window) != nullptr || window->windowType() == Qt::Popup;
}

}  // namespace

InputGate::InputGate() {
  // The filter needs the application object to exist already; without one, nothing is watched.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
}

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
  if (closed_ > 0) {
    // The close box is the user's too; the program closing a window itself is not.
    if (event->type() == QEvent::Close && event->spontaneous()) {
      // Qt reads the event's accepted flag to decide on closing, so swallowing it is not enough.
      event->ignore();
      return true;
    }
    return UserInput(event);
  }
  if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress) Remember(watched);
  return false;
}

void InputGate::Remember(QObject* watched) {
  // Native window objects pass through here as well and are not widgets.
  if (!watched->isWidgetType()) return;
  QWidget* window = static_cast<QWidget*>(watched)->window();
  // Climbs the owners: a message box over a file dialog over a main window yields the main window.
  // With no lasting owner, last_ stays as it was.
  while (window != nullptr && Transient(window)) {
    QWidget* owner = window->parentWidget();
    window = owner != nullptr ? owner->window() : nullptr;
  }
  if (window != nullptr) last_ = window;
}

}  // namespace app
