#pragma once
// The firmware of a simulated Dorvane meter (product type 13): its parameter
// block in the EEPROM, live measurements from a simulated input frequency,
// the output values, the volume totaliser, the reset and calibration by
// capture. Time comes from the device's clock, so a test moves it at will.
#include <optional>

#include "sim/dorvane_capture.h"
#include "sim/dorvane_curve.h"
#include "sim/model.h"

namespace sim {

constexpr std::uint8_t kDorvaneProductType = 13;

class DorvaneModel : public Model {
 public:
  // Powers up: a blank EEPROM, or one where the factory values were asked
  // for, gets the factory block.
  explicit DorvaneModel(DeviceContext& device);

  Outcome onFrame(const Bytes& frame, ConnectionId from) override;

  // The sensor's signal from now on (the volume counted so far stays).
  void setInput(const InputSignal& input);
  const InputSignal& input() const { return input_; }

 private:
  double now() const;
  // Counts the volume that flowed since the last look, and notes how long
  // the input has been below the minimum frequency.
  void advance();
  void boot();
  dorvane::Measurement measureNow() const;
  Bytes liveVariables() const;
  Bytes outputValues() const;

  Bytes onCalibration(const Bytes& frame);
  Bytes onRazVolume(const Bytes& frame);
  Bytes onLectureVolume() const;

  const DeviceSpec& spec_;
  Bytes& eeprom_;
  const platform::Clock& clock_;
  InputSignal input_;
  // Point-seconds: the flow in points summed over time, as the service tool
  // expects to scale it back into a volume.
  double volume_ = 0;
  double lastLook_ = 0;
  std::optional<double> belowMinimumSince_;
  dorvane::CalibrationCapture capture_;
};

}  // namespace sim
