#pragma once
// What a simulated device's flow sensor sends: a pulse train whose frequency is
// constant or swings slowly around a centre, with a little jitter that the
// meter sees as the standard deviation of its measurement.
#include <string>

namespace sim {

struct InputSignal {
  double hz = 120.0;           // centre frequency
  double span = 0.0;           // the frequency swings by ±span around the centre
  double periodSeconds = 600;  // one full swing
  double jitterPercent = 1.0;  // pulse-to-pulse spread, in % of the frequency

  // The frequency at `t` seconds of the device's clock.
  double at(double t) const;
  // The mean frequency over [t0, t1]; at(t0) when the interval is empty.
  double meanOver(double t0, double t1) const;
};

// "HZ[:SPAN[:PERIOD_S]]", as on the ardv-sim command line and console. Throws
// std::invalid_argument with a message fit for the user.
InputSignal parseInputSignal(const std::string& text);

}  // namespace sim
