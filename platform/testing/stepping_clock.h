#pragma once
// Test time that moves by the pauses, with a sliver of real time under each
// (a twentieth) so that a simulated device can restart meanwhile.
#include <chrono>
#include <thread>

#include "platform/testing/test_clock.h"

namespace platform::fakes {

class SteppingClock : public TestClock {
 public:
  void pause(std::chrono::milliseconds duration) override {
    TestClock::pause(duration);
    std::this_thread::sleep_for(std::chrono::microseconds(duration) / 20);
  }
};

}  // namespace platform::fakes
