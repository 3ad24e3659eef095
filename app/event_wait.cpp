/*
 * Runs a nested event loop until a timer ends it, so other handlers may run before the call
 * returns; a duration of zero or less handles the pending events once.
 */
#include "app/event_wait.h"

#include <QCoreApplication>
#include <QTimer>

namespace app {

void RunEventsFor(std::chrono::milliseconds duration, QEventLoop::ProcessEventsFlags flags) {
  if (duration.count() <= 0) {
    QCoreApplication::processEvents(flags);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(flags);
}

}  // namespace app
