#pragma once
// Runs the event loop for a while from inside a handler that blocks the
// program (a pause, an exchange with the meter), so that the windows keep
// painting meanwhile. Waits for events instead of spinning.
#include <QEventLoop>
#include <chrono>

namespace app {

void RunEventsFor(std::chrono::milliseconds duration, QEventLoop::ProcessEventsFlags flags);

}  // namespace app
