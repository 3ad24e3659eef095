#pragma once
// The samples of the reading ticks, oldest first, in a ring of fixed
// capacity: once full, each new sample replaces the oldest, so the memory is
// capacity x sizeof(Sample) however long the program runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trend/sample.h"

namespace trend {

class SampleStore {
 public:
  // A day of one-second ticks.
  static constexpr std::size_t kDayOfTicks = 24 * 60 * 60;

  explicit SampleStore(std::size_t capacity = kDayOfTicks);

  void Add(const Sample& sample);
  void Clear();

  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  bool Empty() const { return size_ == 0; }
  // 0 is the oldest kept sample, Size() - 1 the newest.
  const Sample& At(std::size_t index) const { return ring_[(start_ + index) % capacity_]; }
  const Sample& Newest() const { return At(size_ - 1); }

  // The index of the oldest sample of the unbroken run of samples, ending with
  // the newest, whose times are at or after `fromMs`. A clock set back does
  // not make older samples count.
  std::size_t FirstFrom(std::int64_t fromMs) const;
  // The samples [first, last) whose times run from `fromMs` to `toMs`, found
  // from the newest back and ending, like FirstFrom, where the clock was set
  // back.
  struct Range {
    std::size_t first = 0;
    std::size_t last = 0;
  };
  Range SpanOf(std::int64_t fromMs, std::int64_t toMs) const;
  // The index of the sample nearest in time to `timeMs` within [first, last);
  // `last` when the range is empty.
  std::size_t Nearest(std::int64_t timeMs, std::size_t first, std::size_t last) const;

 private:
  std::size_t capacity_;
  std::vector<Sample> ring_;  // grows to the capacity, then wraps
  std::size_t start_ = 0;
  std::size_t size_ = 0;
};

}  // namespace trend
