#include "app/qt_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <thread>

#include "app/event_wait.h"
#include "app/exchange_progress.h"

namespace app {
namespace {
constexpr std::chrono::milliseconds kSlice{50};
}

void QtClock::pause(std::chrono::milliseconds duration) {
  // A worker (the update of many meters) has no events of its own to run and
  // may touch no window: it just waits.
  const QCoreApplication* program = QCoreApplication::instance();
  if (program == nullptr || QThread::currentThread() != program->thread()) {
    std::this_thread::sleep_for(duration);
    return;
  }
  QElapsedTimer elapsed;
  elapsed.start();
  for (auto left = duration; left.count() > 0;
       left = duration - std::chrono::milliseconds(elapsed.elapsed())) {
    const auto slice = std::min(left, kSlice);
    if (progress_ != nullptr) {
      progress_->Pausing(left, duration, slice);
    } else {
      RunEventsFor(slice, QEventLoop::ExcludeUserInputEvents);
    }
  }
  if (progress_ != nullptr) progress_->PauseOver();
}

}  // namespace app
