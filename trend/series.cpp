/*
 * Picks one series' figure out of a sample, converts it to the unit shown and summarises spans of
 * such figures. StatsOf reads each sample through ValueOf, so samples recorded in different flow
 * units are brought to one unit before they are compared or summed. NaN marks an absent figure
 * throughout.
 */
#include "trend/series.h"

#include <algorithm>

#include "meter/units.h"

namespace trend {
namespace {

bool KnownUnit(int code) {
  return code >= 0 && code < meter::kFlowUnitCount;
}

// Not meter::ConvertirDebit, which rounds to two decimals: a trend in a small
// unit would turn into steps.
float Converted(float value, int from, int to, bool volume) {
  if (!Measured(value) || from == to) return value;
  // The codes index the coefficient tables below, so both must be in range first.
  if (!KnownUnit(from) || !KnownUnit(to)) return kNotMeasured;
  const auto at = [](int code) { return static_cast<std::size_t>(code); };
  if (!volume) return static_cast<float>(value * meter::CoefsDebit()[at(from)][at(to)]);
  // The volume table is indexed by volume unit, so each flow-unit code is mapped to its volume
  // unit first.
  return static_cast<float>(value *
                            meter::CoefsVolume()[at(meter::VolumeUnitOf(from))][at(meter::VolumeUnitOf(to))]);
}

}  // namespace

float ValueOf(const Sample& sample, Series series, int flowUnit) {
  switch (series) {
    case Series::FrequencyAverage:
      return sample.frequencyHz;
    case Series::OutputCurrent:
      return sample.currentMa;
    case Series::Flow:
      return Converted(sample.flow, sample.flowUnit, flowUnit, false);
    case Series::Volume:
      return Converted(sample.volume, sample.flowUnit, flowUnit, true);
  }
  return kNotMeasured;
}

std::optional<SpanStats> StatsOf(const SampleStore& store, std::size_t first, std::size_t last, Series series,
                                 int flowUnit) {
  SpanStats stats;
  double sum = 0;
  for (std::size_t i = first; i < last && i < store.Size(); ++i) {
    const float value = ValueOf(store.At(i), series, flowUnit);
    // A single NaN added to the sum would make the mean NaN.
    if (!Measured(value)) continue;
    // The first measured value replaces the initial 0; otherwise 5 and 7 would give a minimum of
    // 0.
    stats.min = stats.count ? std::min(stats.min, static_cast<double>(value)) : value;
    stats.max = stats.count ? std::max(stats.max, static_cast<double>(value)) : value;
    sum += value;
    ++stats.count;
  }
  if (stats.count == 0) return std::nullopt;
  stats.mean = sum / static_cast<double>(stats.count);
  return stats;
}

}  // namespace trend
