#include "trend/sample_store.h"

#include <stdexcept>

namespace trend {

SampleStore::SampleStore(std::size_t capacity) : capacity_(capacity) {
  if (capacity_ == 0) throw std::invalid_argument("a sample store holds at least one sample");
}

void SampleStore::Add(const Sample& sample) {
  if (ring_.size() < capacity_) {
    // Reserved whole at the first sample, so that growing never holds two
    // copies of a nearly full day.
    if (ring_.empty()) ring_.reserve(capacity_);
    ring_.push_back(sample);
    ++size_;
    return;
  }
  // Full: the oldest sample gives way.
  ring_[start_] = sample;
  start_ = (start_ + 1) % capacity_;
}

void SampleStore::Clear() {
  start_ = 0;
  size_ = 0;
  ring_.clear();
}

std::size_t SampleStore::FirstFrom(std::int64_t fromMs) const {
  std::size_t first = size_;
  while (first > 0 && At(first - 1).timeMs >= fromMs) {
    if (first < size_ && At(first - 1).timeMs > At(first).timeMs) break;
    --first;
  }
  return first;
}

std::size_t SampleStore::Nearest(std::int64_t timeMs, std::size_t first, std::size_t last) const {
  std::size_t best = last;
  std::int64_t bestDistance = 0;
  for (std::size_t i = first; i < last; ++i) {
    const std::int64_t d = At(i).timeMs > timeMs ? At(i).timeMs - timeMs : timeMs - At(i).timeMs;
    if (best == last || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace trend
