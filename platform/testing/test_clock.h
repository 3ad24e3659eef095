#pragma once
// A clock that only moves when told to; pauses move it and cost nothing.
#include <vector>

#include "platform/clock.h"

namespace platform::fakes {

class TestClock : public Clock {
 public:
  std::chrono::milliseconds monotonic() const override { return now_; }
  std::time_t wallTime() const override { return wall_ + static_cast<std::time_t>(now_.count() / 1000); }
  void pause(std::chrono::milliseconds duration) override {
    pauses.push_back(duration);
    now_ += duration;
  }
  void advance(std::chrono::milliseconds by) { now_ += by; }
  void setWallTime(std::time_t wall) { wall_ = wall; }

  std::vector<std::chrono::milliseconds> pauses;

 private:
  std::chrono::milliseconds now_{0};
  std::time_t wall_ = 0;
};

}  // namespace platform::fakes
