#pragma once
// The system clock for the program. A fixed pause blocks the program as the
// meter expects, but sleeps in short slices and lets the windows paint in
// between; once it has a status line to show on, it counts down there. On a
// worker thread a pause is a plain sleep.
#include "platform/clock.h"

namespace app {

class ExchangeProgress;

class QtClock : public platform::SystemClock {
 public:
  void ShowPausesOn(ExchangeProgress* progress) { progress_ = progress; }
  void pause(std::chrono::milliseconds duration) override;

 private:
  ExchangeProgress* progress_ = nullptr;
};

}  // namespace app
