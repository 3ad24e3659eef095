#include "app/qt_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace app {

void QtClock::pause(std::chrono::milliseconds duration) {
  QElapsedTimer elapsed;
  elapsed.start();
  for (qint64 left = duration.count(); left > 0; left = duration.count() - elapsed.elapsed()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                    static_cast<int>(left < 50 ? left : 50));
  }
}

}  // namespace app
