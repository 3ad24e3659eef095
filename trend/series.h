#pragma once
// The four series of the trend, each sample's figure in the unit shown, and
// the statistics of a span.
#include <array>
#include <cstddef>
#include <optional>

#include "trend/sample_store.h"

namespace trend {

enum class Series { FrequencyAverage, Flow, OutputCurrent, Volume };
inline constexpr std::array<Series, 4> kAllSeries = {Series::FrequencyAverage, Series::Flow,
                                                     Series::OutputCurrent, Series::Volume};

// The sample's figure of `series`, with flow and volume converted from the
// sample's flow unit to `flowUnit` (volume to that unit's volume unit);
// kNotMeasured when the tick did not have it or a unit code is unknown.
float ValueOf(const Sample& sample, Series series, int flowUnit);

struct SpanStats {
  std::size_t count = 0;  // samples that had the figure
  double min = 0;
  double mean = 0;
  double max = 0;
};

// Over the samples [first, last) of `store`; nothing when none had the figure.
std::optional<SpanStats> StatsOf(const SampleStore& store, std::size_t first, std::size_t last, Series series,
                                 int flowUnit);

}  // namespace trend
