#pragma once
// What the simulated Dorvane's firmware makes of its input frequency: the
// band the frequency falls in, the segment of the calibration curve, the flow
// in points and the output current, all from the settings in its block.
#include <cstdint>

#include "sim/model.h"

namespace sim::dorvane {

// The band codes of live variable 46: bands 1 to 3 are 0 to 2, as the service
// tool reads them; the band at or above the cut-off frequency is 3 and the
// band below the very low cut-off 4.
enum class Band : std::uint8_t { One = 0, Two = 1, Three = 2, Four = 3, Zero = 4 };

struct Measurement {
  float frequency = 0;       // Hz, averaged
  float deviation = 0;       // standard deviation, % of the frequency
  std::uint8_t pulses = 0;   // pulses averaged: the pulse number of the band
  std::uint8_t segment = 0;  // 0 low half of the curve, 1 high half
  Band band = Band::One;
  float flowPoints = 0;     // 0 to 1000 across the calibration range
  float flow = 0;           // meter flow unit
  std::int16_t output = 0;  // output points (0 = 4 mA, 1000 = 20 mA); 0 also when switched off
};

// `hz` and `deviation` as the input shows them now. `useDefault`: the input
// has stayed below the minimum frequency for longer than the delay, and the
// output holds the default output instead.
Measurement measure(const Bytes& block, const DeviceSpec& spec, double hz, double deviation, bool useDefault);

// The gains and offsets of both segments (bytes 0 to 15) from the three
// points and their frequencies. A segment whose two frequencies are equal
// keeps its old gain and offset; false then.
bool deriveCurve(Bytes& block);

}  // namespace sim::dorvane
