#pragma once
// Calibration by capture: the service tool names a point (low, middle or
// high) and its flow in points, with or without a frequency typed by the
// technician. Without one the meter averages its input for a few seconds and
// stays busy meanwhile; the tool polls until it is done. Taken points wait in
// the meter's memory until the tool tells it to store them or cancels.
#include <array>
#include <cstdint>
#include <optional>

#include "sim/input_signal.h"
#include "sim/model.h"

namespace sim::dorvane {

class CalibrationCapture {
 public:
  static constexpr double kAveragingSeconds = 3;

  // A new capture replaces one still in progress.
  void start(std::size_t point, std::int16_t points, std::optional<double> typedHz, double now);
  // Finishes a capture whose averaging time has passed; true while one is busy.
  bool busy(double now, const InputSignal& input);
  // Drops the capture in progress and every point taken.
  void cancel();
  // Puts the points taken into the block (value words and frequency singles)
  // and forgets them.
  void storeTaken(Bytes& block);

 private:
  struct Taken {
    std::int16_t points = 0;
    float hz = 0;
  };
  struct InProgress {
    std::size_t point = 0;
    std::int16_t points = 0;
    double since = 0;
  };
  std::array<std::optional<Taken>, 3> taken_;
  std::optional<InProgress> inProgress_;
};

}  // namespace sim::dorvane
