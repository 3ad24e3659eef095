#pragma once
// The live values that the screens and dorvane-cli show, read through the
// checked operations and worked out once: the measurements of the
// live-variables block, the output current and the flow it stands for, and
// the totalised volume. Each part is a read of its own, so that a screen can
// show what it got before a later request fails.
#include <optional>

#include "meter/meter_operations.h"
#include "meter/operation_result.h"
#include "meter/parameter_block.h"

namespace meter {

struct LiveValues {
  double frequencyHz = 0;          // single at 36 of VariablesLues
  double standardDeviation = 0;    // single at 40
  int pulseCount = 0;              // byte 44
  int curveSegment = 0;            // byte 45: 0 the low half of the curve, else the high
  int band = 0;                    // byte 46: the band whose threshold applies
  std::optional<double> outputMa;  // nothing when the output is off (0 points)
  std::optional<double> flow;      // meter flow unit; nothing for a negative flow
  std::optional<double> volume;    // meter unit's volume unit; nothing without a time coefficient
};

// The live-variables block (LitVariables) and its measurements.
OperationResult ReadMeasures(MeterOperations& operations, const ParameterBlock& block, LiveValues& values);
// The output value, the current and, between the flows at 4 and 20 mA of the
// block last read, the flow.
OperationResult ReadOutput(MeterOperations& operations, const ParameterBlock& block, LiveValues& values);
// The totaliser on the calibration range of the block last read, with the
// time coefficient of the meter's flow unit.
OperationResult ReadTotalVolume(MeterOperations& operations, const ParameterBlock& block,
                                double timeCoefficient, LiveValues& values);
// The three in that order; the first request without a proper reply ends
// the reading, and its result says which.
OperationResult ReadLiveValues(MeterOperations& operations, const ParameterBlock& block,
                               double timeCoefficient, LiveValues& values);

}  // namespace meter
