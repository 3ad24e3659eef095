/*
 * Turns an input frequency into a flow and an output current using the settings in the block.
 * measure() picks the band and curve segment, works out the flow in points, scales that to the
 * flow unit, and derives the output last because it depends on both. deriveCurve() writes the
 * gains and offsets that measure() reads, so it has to run again after a calibration point
 * changes.
 */
#include "sim/dorvane_curve.h"

#include <algorithm>
#include <cmath>

#include "sim/dorvane_block.h"

namespace sim::dorvane {

namespace {

// 0 mA and 21 mA: the widest swing of the output stage, in points.
constexpr double kOutputLow = -250, kOutputHigh = 1062.5;
// From this version on, the output passes through the output scale and uses the newer gain and
// zero addresses.
constexpr int kFirstNewOutputVersion = 161;

// Limits are tested in rising order and each belongs to the band above it. With the factory limits
// 20, 50, 150 and 400, 50 Hz is band Two and 270 Hz band Three.
Band bandOf(const Bytes& block, double hz) {
  if (hz < block[kVeryLowCutOff]) return Band::Zero;
  if (hz < block[kLowCutOff]) return Band::One;
  if (hz < block[kHighCutOff]) return Band::Two;
  if (hz < wordAt(block, kCutOffFrequency)) return Band::Three;
  return Band::Four;
}

std::uint8_t pulsesOf(const Bytes& block, Band band) {
  switch (band) {
    case Band::Zero:
      return block[kPulsesBand0];
    case Band::One:
      return block[kPulsesBand1];
    case Band::Two:
      return block[kPulsesBand2];
    case Band::Three:
      return block[kPulsesBand3];
    case Band::Four:
      return block[kPulsesBand4];
  }
  return 0;
}

double outputPoints(const Bytes& block, const DeviceSpec& spec, const Measurement& m) {
  double points = m.flowPoints;
  if (versionHundredths(spec) >= kFirstNewOutputVersion) {
    // The output scale maps the flows at 4 and 20 mA onto the calibration range.
    const double min = singleAt(block, kRangeMin), max = singleAt(block, kRangeMax);
    const double scaled = singleAt(block, kScaleGain) * m.flow + wordAt(block, kScaleOffset);
    // With a range of 0 to 60 and a neutral scale, a flow of 30 gives 30 / 60 × 1000 = 500 points.
    // An empty range would divide by zero, so the flow points stand in.
    if (max != min) points = (scaled - min) / (max - min) * 1000;
    points = points * singleAt(block, kGainRatio) + wordAt(block, kZeroAdjust);
  } else {
    points = points * singleAt(block, kGainRatioOld) + wordAt(block, kZeroAdjustOld);
  }
  // Has to precede the clamp, which lets a NaN through to the rounding in measure().
  if (!std::isfinite(points)) points = kOutputLow;
  // 16 mA span 1000 points, or 62.5 per mA, so 21 mA is 17 × 62.5 = 1062.5. The limits also keep
  // the result within 16 bits.
  return std::clamp(points, kOutputLow, kOutputHigh);
}

}  // namespace

Measurement measure(const Bytes& block, const DeviceSpec& spec, double hz, double deviation,
                    bool useDefault) {
  Measurement m;
  m.frequency = static_cast<float>(hz);
  m.deviation = static_cast<float>(deviation);
  m.band = bandOf(block, hz);
  m.pulses = pulsesOf(block, m.band);
  // The middle point's own frequency belongs to the high segment.
  m.segment = hz < singleAt(block, kPointFrequency + 4) ? 0 : 1;
  // Below the minimum frequency the flow points stay 0, even if the curve's offset would give
  // more. With factory settings, 270 Hz gives 1.708 × 270 + 38.9 = 500 points, a flow of 30.
  if (hz >= wordAt(block, kMinimumFrequency)) {
    const std::size_t gain = m.segment == 0 ? kLowGain : kHighGain;
    const std::size_t offset = m.segment == 0 ? kLowOffset : kHighOffset;
    const double points = singleAt(block, gain) * hz + singleAt(block, offset);
    m.flowPoints = static_cast<float>(std::isfinite(points) ? std::clamp(points, 0.0, 1000.0) : 0.0);
  }
  const double min = singleAt(block, kRangeMin), max = singleAt(block, kRangeMax);
  m.flow = static_cast<float>(min + (max - min) * m.flowPoints / 1000);
  // A switched-off output takes precedence over the default output.
  if ((block[kOutputConfig] & kOutputEnabled) == 0) {
    m.output = 0;
  } else if (useDefault) {
    m.output = wordAt(block, kDefaultOutput);
  } else {
    m.output = static_cast<std::int16_t>(std::lround(outputPoints(block, spec, m)));
  }
  return m;
}

bool deriveCurve(Bytes& block) {
  bool complete = true;
  for (std::size_t segment = 0; segment < 2; ++segment) {
    const double p0 = wordAt(block, kPointValue + 2 * segment);
    const double p1 = wordAt(block, kPointValue + 2 * segment + 2);
    const double f0 = singleAt(block, kPointFrequency + 4 * segment);
    const double f1 = singleAt(block, kPointFrequency + 4 * segment + 4);
    // The second test catches NaN and infinite frequencies. The loop goes on, so the other segment
    // is still derived.
    if (f1 == f0 || !std::isfinite(f1 - f0)) {
      complete = false;
      continue;
    }
    const double gain = (p1 - p0) / (f1 - f0);
    putSingle(block, segment == 0 ? kLowGain : kHighGain, static_cast<float>(gain));
    // This offset makes the line pass through the segment's first point; both segments therefore
    // meet at the middle one.
    putSingle(block, segment == 0 ? kLowOffset : kHighOffset, static_cast<float>(p0 - gain * f0));
  }
  return complete;
}

}  // namespace sim::dorvane
