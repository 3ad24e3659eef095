#pragma once
// One reading tick as the trend keeps it. Plain numbers, 32 bytes: a day of
// one-second ticks is 2.8 MB.
#include <cmath>
#include <cstdint>
#include <limits>

namespace trend {

// A figure the tick did not measure (the maintenance screen reads no flow
// and no volume) or could not read.
inline constexpr float kNotMeasured = std::numeric_limits<float>::quiet_NaN();

struct Sample {
  std::int64_t timeMs = 0;  // milliseconds since 1970-01-01 UTC
  float frequencyHz = kNotMeasured;
  float flow = kNotMeasured;       // in flow unit `flowUnit`
  float currentMa = kNotMeasured;  // 4-20 mA output; 0 when switched off
  float volume = kNotMeasured;     // in the volume unit of `flowUnit`
  std::int8_t flowUnit = 0;        // flow-unit code 0..6 the flow and volume are in
};

inline bool Measured(float value) {
  return !std::isnan(value);
}

}  // namespace trend
