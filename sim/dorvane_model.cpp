/*
 * Answers request frames as the meter's firmware would, from the EEPROM settings, the simulated
 * input and the clock. Each frame first runs advance(), which brings the volume and the
 * below-minimum timer up to lastLook_; the replies are then measured at that same instant. The
 * EEPROM is a reference to the device's memory, so settings written here change that memory
 * directly. Volume, timer and captured points live in the model itself.
 */
#include "sim/dorvane_model.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "sim/dorvane_block.h"
#include "sim/meter_commands.h"

namespace sim {

using namespace dorvane;

namespace {

constexpr std::size_t kLiveVariables = 129;  // indexes 0 to 128
constexpr std::size_t kOutputValues = 8;
constexpr double kIntegrationStep = 1.0;  // seconds, for a drifting input
// In a calibration request this stands for "no frequency typed" and starts a measurement.
constexpr std::uint16_t kNoFrequency = 0xFFFF;

// Live variables beyond those the service tool reads, for a curious look.
constexpr std::size_t kVarFrequencyNow = 0, kVarFlow = 4, kVarFlowPoints = 8, kVarOutput = 10;
constexpr std::size_t kVarFrequencyAverage = 36, kVarDeviation = 40, kVarPulses = 44, kVarSegment = 45,
                      kVarBand = 46;
constexpr std::size_t kValueFlowPoints = 0, kValueOutput = 2;

// What the firmware answers for an index past one of its tables.
std::uint8_t byteAt(const Bytes& bytes, std::size_t index, std::uint8_t beyond) {
  return index < bytes.size() ? bytes[index] : beyond;
}

std::uint16_t u16At(const Bytes& frame, std::size_t at) {
  return static_cast<std::uint16_t>(frame[at] | frame[at + 1] << 8);
}

}  // namespace

DorvaneModel::DorvaneModel(DeviceContext& device)
    : spec_(device.spec), eeprom_(device.memory.eeprom), clock_(device.clock), input_(device.spec.input) {
  // Set before anything can call advance(), so that clock time before power-up adds no volume.
  lastLook_ = now();
  boot();
}

double DorvaneModel::now() const {
  return static_cast<double>(clock_.monotonic().count()) / 1000.0;
}

// The first advance() counts the time up to now with the old signal. The timer then starts afresh,
// and the second call starts it at once if the new signal is already below the minimum.
void DorvaneModel::setInput(const InputSignal& input) {
  advance();
  input_ = input;
  belowMinimumSince_.reset();
  advance();
}

// Serves both power-up and the reset command. The volume is not touched, so a reset leaves the
// count standing, while captured points are lost.
void DorvaneModel::boot() {
  if (isBlank(eeprom_)) {
    writeFactoryBlock(eeprom_, spec_);
  } else if (factoryValuesRequested(eeprom_)) {
    // The meter keeps its identity and its totaliser's stamp.
    const std::int32_t serial = longAt(eeprom_, kSerialNumber);
    // Both values must be read before the factory block overwrites them.
    const std::int32_t volumeReset = longAt(eeprom_, kVolumeResetDate);
    writeFactoryBlock(eeprom_, spec_);
    putLong(eeprom_, kSerialNumber, serial);
    putLong(eeprom_, kVolumeResetDate, volumeReset);
  }
  // A block kept from an earlier run may carry another version, so this happens on every path.
  stampVersion(eeprom_, spec_);
  capture_.cancel();
  belowMinimumSince_.reset();
}

void DorvaneModel::advance() {
  const double end = now();
  double t = lastLook_;
  while (t < end) {
    // A constant input needs one step; a drifting one is followed second by second.
    const double step = input_.span == 0 ? end - t : std::min(kIntegrationStep, end - t);
    // Sampling the middle of the step balances a drifting input. The default output plays no part
    // in the flow, hence false.
    const Measurement m = measure(eeprom_, spec_, input_.at(t + step / 2), input_.jitterPercent, false);
    // 500 points held for 10 s add 5000 point-seconds. With a range of 0 to 60 gal/min that is 30
    // gal/min for 10 s, or 5 gallons.
    volume_ += static_cast<double>(m.flowPoints) * step;
    t += step;
  }
  // If the clock reads earlier than the last look, the loop adds nothing and lastLook_ stays, so
  // no stretch of time is counted twice.
  lastLook_ = std::max(lastLook_, end);
  if (input_.at(end) < wordAt(eeprom_, kMinimumFrequency)) {
    // The timer starts at the look that first finds the input low and is kept while later looks
    // find it still low.
    if (!belowMinimumSince_) belowMinimumSince_ = end;
  } else {
    belowMinimumSince_.reset();
  }
}

// Uses lastLook_ rather than the clock, so advance() must have run first. With the factory delay
// of 10, the default output applies once the input has been found low for 10 s.
Measurement DorvaneModel::measureNow() const {
  const double t = lastLook_;
  const bool useDefault =
      belowMinimumSince_ && t - *belowMinimumSince_ >= wordAt(eeprom_, kDefaultOutputDelay);
  return measure(eeprom_, spec_, input_.at(t), input_.jitterPercent, useDefault);
}

// Builds the whole table anew for each call; indexes not filled below read as 0. The present and
// the average frequency are the same value here.
Bytes DorvaneModel::liveVariables() const {
  const Measurement m = measureNow();
  Bytes vars(kLiveVariables, 0);
  putSingle(vars, kVarFrequencyNow, m.frequency);
  putSingle(vars, kVarFlow, m.flow);
  putWord(vars, kVarFlowPoints, static_cast<std::int32_t>(std::lround(m.flowPoints)));
  putWord(vars, kVarOutput, m.output);
  putSingle(vars, kVarFrequencyAverage, m.frequency);
  putSingle(vars, kVarDeviation, m.deviation);
  vars[kVarPulses] = m.pulses;
  vars[kVarSegment] = m.segment;
  vars[kVarBand] = static_cast<std::uint8_t>(m.band);
  return vars;
}

Bytes DorvaneModel::outputValues() const {
  const Measurement m = measureNow();
  Bytes values(kOutputValues, 0);
  putWord(values, kValueFlowPoints, static_cast<std::int32_t>(std::lround(m.flowPoints)));
  putWord(values, kValueOutput, m.output);
  return values;
}

Outcome DorvaneModel::onFrame(const Bytes& received, ConnectionId) {
  // Must come before any command acts: the time already passed is counted under the settings in
  // force then, not under those this frame may write.
  advance();
  if (cmd::isReset(received)) {
    boot();
    return {};
  }
  if (!cmd::replyLength(received)) return {};  // not a request of this firmware
  Bytes frame = received;
  // Padding with zeros lets the handlers read their fields at fixed positions in a short frame.
  if (frame.size() < cmd::kRequestLength) frame.resize(cmd::kRequestLength, 0);
  const std::uint8_t code = frame[0];
  switch (code) {
    case cmd::kVersion:
      return {cmd::versionReply(spec_)};
    case cmd::kRazVolume:
      return {onRazVolume(frame)};
    case cmd::kLectureVolume:
      return {onLectureVolume()};
    case cmd::kLitVariable:
      // One byte per request, from a fresh measurement each time, so the four bytes of a single
      // may come from different moments.
      return {Bytes{code, byteAt(liveVariables(), frame[1], 0)}};
    case cmd::kLitValeur:
      return {Bytes{code, byteAt(outputValues(), frame[1], 0)}};
    case cmd::kLitEEprom:
      // Past the EEPROM the address reads as erased memory.
      return {Bytes{code, byteAt(eeprom_, u16At(frame, 1), 0xFF)}};
    case cmd::kEcritEEprom:
      // The address is one byte, 0 to 255, so the EEPROM must hold 256 bytes. A new setting counts
      // from the next measurement, but new calibration points need a calibration write to reach
      // the curve, and cleared factory marks wait for the next boot.
      eeprom_[frame[1]] = frame[2];
      return {Bytes{code, frame[2]}};
    case cmd::kCalibration: {
      Bytes reply = onCalibration(frame);
      // An empty reply marks an unknown function, which gets no answer at all.
      if (reply.empty()) return {};
      return {reply};
    }
    default:
      return {};
  }
}

Bytes DorvaneModel::onCalibration(const Bytes& frame) {
  const std::uint8_t function = frame[1];
  // Functions 0 to 2 name the point itself. Bytes 2 and 3 hold its flow in points, bytes 4 and 5
  // the typed frequency in whole Hz.
  if (function <= 2) {
    const std::uint16_t hz = u16At(frame, 4);
    const std::optional<double> typed = hz == kNoFrequency ? std::nullopt : std::optional<double>(hz);
    capture_.start(function, static_cast<std::int16_t>(u16At(frame, 2)), typed, now());
    return {cmd::kCalibration, function};
  }
  std::uint8_t status = 0;
  switch (function) {
    case cmd::kCalibrationWriteCaptured:
      // The points must be in the block before the curve is derived from it. Status 1 reports a
      // segment that could not be derived.
      capture_.storeTaken(eeprom_);
      status = deriveCurve(eeprom_) ? 0 : 1;
      break;
    case cmd::kCalibrationWriteKept:
      // The service tool has just written the points it wants into the block.
      capture_.cancel();
      status = deriveCurve(eeprom_) ? 0 : 1;
      break;
    case cmd::kCalibrationPoll:
      // The poll is also what completes a capture; without it the measured point is not taken.
      status = capture_.busy(now(), input_) ? 1 : 0;
      break;
    case cmd::kCalibrationCancel:
      capture_.cancel();
      break;
    default:
      return {};
  }
  return {cmd::kCalibration, function, status};
}

Bytes DorvaneModel::onRazVolume(const Bytes& frame) {
  // onFrame() has already advanced the count, so the new total starts from this instant.
  volume_ = 0;
  for (std::size_t i = 0; i < 4; ++i) eeprom_[kVolumeResetDate + i] = frame[5 + i];
  return {cmd::kRazVolume, 0};
}

Bytes DorvaneModel::onLectureVolume() const {
  Bytes reply(5, 0);
  reply[0] = cmd::kLectureVolume;
  // The code takes byte 0 and the total bytes 1 to 4, in point-seconds.
  putSingle(reply, 1, static_cast<float>(volume_));
  return reply;
}

}  // namespace sim
