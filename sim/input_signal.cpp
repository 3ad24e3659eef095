/*
 * Models a flow sensor's frequency as a sine around a centre, gives its value at a moment and its
 * mean over an interval, and builds such a signal from colon-separated text, rejecting fields out
 * of range.
 */
#include "sim/input_signal.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;

double parseReal(const std::string& text, double min, double max, const std::string& what) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // An exception leaves used at 0, which is also the size of empty text, hence the separate empty
  // test. "12x" uses 2 of 3 characters and fails; NaN would slip through the range comparisons.
  if (text.empty() || used != text.size() || !std::isfinite(value) || value < min || value > max) {
    throw std::invalid_argument("invalid " + what + ": \"" + text + "\"");
  }
  return value;
}

}  // namespace

double InputSignal::at(double t) const {
  if (span == 0 || periodSeconds <= 0) return hz;
  return std::max(0.0, hz + span * std::sin(2 * kPi * t / periodSeconds));
}

double InputSignal::meanOver(double t0, double t1) const {
  if (t1 <= t0 || span == 0 || periodSeconds <= 0) return at(t0);
  // The swing's integral in closed form.
  const double w = 2 * kPi / periodSeconds;
  // With 120 Hz, span 20 and period 600, the mean from 0 to 300 is 120 + 20 * 2 / pi, about 132.7.
  return std::max(0.0, hz + span * (std::cos(w * t0) - std::cos(w * t1)) / (w * (t1 - t0)));
}

InputSignal parseInputSignal(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', start)) {
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(text.substr(start));
  if (fields.size() > 3)
    throw std::invalid_argument("an input frequency is HZ[:SPAN[:PERIOD_S]], not \"" + text + "\"");
  InputSignal signal;
  signal.hz = parseReal(fields[0], 0, 10000, "input frequency");
  // Capped at the centre frequency, so a parsed signal cannot swing below zero.
  if (fields.size() > 1) signal.span = parseReal(fields[1], 0, signal.hz, "frequency swing");
  if (fields.size() > 2) signal.periodSeconds = parseReal(fields[2], 1, 7 * 86400, "swing period");
  return signal;
}

}  // namespace sim
