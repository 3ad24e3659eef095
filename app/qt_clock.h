#pragma once
// The system clock for the program. A fixed pause blocks the program as the
// meter expects, but keeps repainting its windows: events other than the
// user's input are still handled while it waits.
#include "platform/clock.h"

namespace app {

class QtClock : public platform::SystemClock {
 public:
  void pause(std::chrono::milliseconds duration) override;
};

}  // namespace app
