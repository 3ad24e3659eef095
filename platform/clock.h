#pragma once
// The clock and the fixed pauses. The meter and the programmer wait through this
// interface so that tests can move time themselves instead of sleeping.
#include <chrono>
#include <ctime>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time, for measuring waits.
  virtual std::chrono::milliseconds monotonic() const = 0;
  // Wall-clock time (seconds since 1970, UTC), for the meter's date stamps.
  virtual std::time_t wallTime() const = 0;
  // A fixed pause during which the program does nothing else.
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

// Real time and a blocking sleep.
class SystemClock : public Clock {
 public:
  std::chrono::milliseconds monotonic() const override;
  std::time_t wallTime() const override;
  void pause(std::chrono::milliseconds duration) override;
};

}  // namespace platform
