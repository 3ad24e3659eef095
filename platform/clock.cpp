/*
 * Waits are measured on steady_clock, which a change of the system time cannot move; its epoch is
 * arbitrary, so only differences mean anything.
 */
#include "platform/clock.h"

#include <thread>

namespace platform {

std::chrono::milliseconds SystemClock::monotonic() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

std::time_t SystemClock::wallTime() const {
  return std::time(nullptr);
}

void SystemClock::pause(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform
