/*
 * Keeps samples in a vector used as a ring and searches them by time. Until the vector is full,
 * start_ stays 0 and samples are appended; afterwards start_ marks the oldest, which Add
 * overwrites. Searches read through At, so they work in age order.
 */
#include "trend/sample_store.h"

#include <cstdint>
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
  // Appending needs start_ at 0, or At would map index 0 to the wrong slot.
  start_ = 0;
  size_ = 0;
  ring_.clear();
}

std::size_t SampleStore::FirstFrom(std::int64_t fromMs) const {
  return SpanOf(fromMs, INT64_MAX).first;
}

SampleStore::Range SampleStore::SpanOf(std::int64_t fromMs, std::int64_t toMs) const {
  // True where the next sample has an earlier time. Times 100, 200, 150, 160 with a span from 120
  // to 1000 give {2, 4}: the walk back stops at 200.
  const auto setBack = [this](std::size_t i) { return i + 1 < size_ && At(i).timeMs > At(i + 1).timeMs; };
  std::size_t last = size_;
  while (last > 0 && At(last - 1).timeMs > toMs) {
    if (setBack(last - 1)) return {last, last};
    --last;
  }
  std::size_t first = last;
  while (first > 0 && At(first - 1).timeMs >= fromMs && !setBack(first - 1)) --first;
  return {first, last};
}

std::size_t SampleStore::Nearest(std::int64_t timeMs, std::size_t first, std::size_t last) const {
  std::size_t best = last;
  std::int64_t bestDistance = 0;
  for (std::size_t i = first; i < last; ++i) {
    const std::int64_t d = At(i).timeMs > timeMs ? At(i).timeMs - timeMs : timeMs - At(i).timeMs;
    // Strictly less, so of two equally near samples the older wins.
    if (best == last || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace trend
