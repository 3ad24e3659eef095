#include "app/qt_clock.h"

#include <QElapsedTimer>
#include <algorithm>

#include "app/event_wait.h"
#include "app/exchange_progress.h"

namespace app {
namespace {
constexpr std::chrono::milliseconds kSlice{50};
}

void QtClock::pause(std::chrono::milliseconds duration) {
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
