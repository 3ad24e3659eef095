/*
 * Tests the ring that holds the samples and the values and statistics drawn from it. Samples go in
 * through Add and are addressed by index from the oldest; the searches by time turn times into
 * index ranges, which StatsOf then takes. A value that a tick did not measure is left out of the
 * statistics.
 */
#include "trend/sample_store.h"

#include <gtest/gtest.h>

#include "trend/series.h"

namespace trend {
namespace {

Sample At(std::int64_t seconds, float frequency = 100) {
  Sample s;
  s.timeMs = seconds * 1000;
  s.frequencyHz = frequency;
  return s;
}

TEST(SampleStoreTest, KeepsTheNewestWhenFullAndNeverGrows) {
  SampleStore store(5);
  for (int t = 0; t < 13; ++t) store.Add(At(t));
  ASSERT_EQ(store.Size(), 5u);
  // Thirteen ticks, 0 to 12, into five places leave 8 to 12, the oldest at index 0.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(store.At(i).timeMs, static_cast<std::int64_t>(8 + i) * 1000);
  EXPECT_EQ(store.Newest().timeMs, 12000);
  store.Clear();
  EXPECT_TRUE(store.Empty());
  store.Add(At(40));
  EXPECT_EQ(store.At(0).timeMs, 40000);
  EXPECT_THROW(SampleStore(0), std::invalid_argument);
}

TEST(SampleStoreTest, ADayOfTicksFitsInABoundedRing) {
  SampleStore store;
  EXPECT_EQ(sizeof(Sample), 32u);
  const std::size_t day = SampleStore::kDayOfTicks;
  for (std::size_t t = 0; t < day + 100; ++t) store.Add(At(static_cast<std::int64_t>(t)));
  EXPECT_EQ(store.Size(), day);
  EXPECT_EQ(store.At(0).timeMs, 100000);
  // The last hour of the day.
  const auto first = store.FirstFrom(store.Newest().timeMs - 3600 * 1000);
  // Both ends count: 3600 seconds back from the newest tick makes 3601 samples.
  EXPECT_EQ(store.Size() - first, 3601u);
}

TEST(SampleStoreTest, SpanEndsWhereTheClockWasSetBack) {
  SampleStore store(10);
  // The clock falls from 101 back to 50, so only indexes 2 to 4 form the latest run, and the
  // searches below stay inside it.
  for (std::int64_t t : {100, 101, 50, 51, 52}) store.Add(At(t));
  EXPECT_EQ(store.FirstFrom(0), 2u);  // 100 and 101 are not part of the run ending at 52
  EXPECT_EQ(store.FirstFrom(52 * 1000), 4u);
  // Size() as the answer means that no sample is recent enough.
  EXPECT_EQ(store.FirstFrom(60 * 1000), 5u);  // nothing that recent
  // A paused view: the span that ends before the newest samples.
  EXPECT_EQ(store.SpanOf(50 * 1000, 51 * 1000).first, 2u);
  // The last index is one past the end: 50 and 51 sit at 2 and 3, so it is 4.
  EXPECT_EQ(store.SpanOf(50 * 1000, 51 * 1000).last, 4u);
  EXPECT_EQ(store.SpanOf(0, 101 * 1000).first, 2u);  // 100 and 101 belong to an earlier clock
  // 51400 lies 400 ms from the sample at 51 s and 600 ms from the one at 52 s, so index 3 wins.
  EXPECT_EQ(store.Nearest(51400, 2, 5), 3u);
  EXPECT_EQ(store.Nearest(51600, 2, 5), 4u);
  EXPECT_EQ(store.Nearest(51600, 3, 3), 3u);  // empty range
}

TEST(SeriesTest, StatsSkipWhatATickDidNotMeasure) {
  SampleStore store(10);
  for (float f : {10.0f, 30.0f, 20.0f}) store.Add(At(1, f));
  Sample gap = At(2);
  gap.frequencyHz = kNotMeasured;
  store.Add(gap);
  const auto stats = StatsOf(store, 0, store.Size(), Series::FrequencyAverage, 0);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->count, 3u);
  EXPECT_DOUBLE_EQ(stats->min, 10);
  EXPECT_DOUBLE_EQ(stats->mean, 20);
  EXPECT_DOUBLE_EQ(stats->max, 30);
  EXPECT_FALSE(StatsOf(store, 0, store.Size(), Series::Volume, 0));  // never measured
  // The range from 3 up to 4 holds just the gap, so there are no statistics at all rather than
  // zeros.
  EXPECT_FALSE(StatsOf(store, 3, 4, Series::FrequencyAverage, 0));
}

TEST(SeriesTest, FlowAndVolumeFollowTheUnitShownUnrounded) {
  Sample s = At(0);
  s.flow = 1.0f;       // l/s
  s.volume = 1000.0f;  // litres
  s.flowUnit = 2;
  // 1 l/s is 3600 litres an hour, or 3.6 m3/h.
  EXPECT_FLOAT_EQ(ValueOf(s, Series::Flow, 4), 3.6f);    // m3/h
  EXPECT_FLOAT_EQ(ValueOf(s, Series::Volume, 4), 1.0f);  // m3
  EXPECT_FLOAT_EQ(ValueOf(s, Series::Flow, 2), 1.0f);
  s.flow = 0.001f;  // a flow that two decimals would turn into 0
  EXPECT_NEAR(ValueOf(s, Series::Flow, 4), 0.0036, 1e-7);
  // A flow stored under unit 9 comes out as not measured instead of as a wrong number.
  s.flowUnit = 9;
  EXPECT_FALSE(Measured(ValueOf(s, Series::Flow, 4)));
}

}  // namespace
}  // namespace trend
