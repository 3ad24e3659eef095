/*
 * Keeps up to three taken points and at most one running measurement. start() either takes a point
 * at once or notes the time, busy() completes the measurement when polled, and storeTaken() or
 * cancel() empties both.
 */
#include "sim/dorvane_capture.h"

#include "sim/dorvane_block.h"

namespace sim::dorvane {

void CalibrationCapture::start(std::size_t point, std::int16_t points, std::optional<double> typedHz,
                               double now) {
  inProgress_.reset();
  // An unknown point starts nothing, but the capture in progress has already been dropped.
  if (point >= taken_.size()) return;
  if (typedHz) {
    // A desk calibration needs no measurement: the point is taken at once.
    taken_[point] = Taken{points, static_cast<float>(*typedHz)};
    return;
  }
  inProgress_ = InProgress{point, points, now};
}

bool CalibrationCapture::busy(double now, const InputSignal& input) {
  if (!inProgress_) return false;
  const double end = inProgress_->since + kAveragingSeconds;
  if (now < end) return true;
  // The mean covers the same three seconds however late the poll comes.
  const double hz = input.meanOver(inProgress_->since, end);
  taken_[inProgress_->point] = Taken{inProgress_->points, static_cast<float>(hz)};
  inProgress_.reset();
  return false;
}

void CalibrationCapture::cancel() {
  inProgress_.reset();
  taken_ = {};
}

void CalibrationCapture::storeTaken(Bytes& block) {
  for (std::size_t i = 0; i < taken_.size(); ++i) {
    // A point not taken keeps its old value and frequency in the block.
    if (!taken_[i]) continue;
    putWord(block, kPointValue + 2 * i, taken_[i]->points);
    putSingle(block, kPointFrequency + 4 * i, taken_[i]->hz);
  }
  taken_ = {};
  inProgress_.reset();
}

}  // namespace sim::dorvane
