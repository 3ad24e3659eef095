/*
 * Fetches the live values in three requests and turns the replies into display numbers. Each
 * function writes its fields of `values` only after its request has succeeded, so a failed part
 * keeps what it held before. Flow and volume are scaled with parameters from `block`, which must
 * therefore have been read from the same meter beforehand.
 */
#include "meter/live_values.h"

#include "meter/maintenance_values.h"
#include "meter/parameter_map.h"
#include "meter/user_settings.h"

namespace meter {

// `block` is const here, yet its bytes change: it must be the block that `operations` fills, or
// the values below come from an older reading.
OperationResult ReadMeasures(MeterOperations& operations, const ParameterBlock& block, LiveValues& values) {
  auto result = operations.ReadVariables();
  if (!result.ok()) return result;
  const auto byte = [&block](int index) { return int{block.VariablesLues[static_cast<std::size_t>(index)]}; };
  values.frequencyHz = block.LitFloatVars(live::kFrequencyAverage);
  values.standardDeviation = block.LitFloatVars(live::kStandardDeviation);
  values.pulseCount = byte(live::kPulseCount);
  values.curveSegment = byte(live::kCurveSegment);
  values.band = byte(live::kBand);
  return result;
}

OperationResult ReadOutput(MeterOperations& operations, const ParameterBlock& block, LiveValues& values) {
  int points = 0;
  auto result = operations.ReadOutputPoints(points);
  if (!result.ok()) return result;
  // Current and flow are worked out from the same points, so the two always describe the same
  // moment.
  values.outputMa = OutputCurrent(points);
  values.flow =
      FlowFromOutput(block.LitFloatParams(pm::kFlowAt4mA), block.LitFloatParams(pm::kFlowAt20mA), points);
  return result;
}

OperationResult ReadTotalVolume(MeterOperations& operations, const ParameterBlock& block,
                                double timeCoefficient, LiveValues& values) {
  double totaliser = 0;
  auto result = operations.ReadVolume(totaliser);
  if (!result.ok()) return result;
  values.volume = VolumeFromTotaliser(block.LitFloatParams(pm::kCalibrationMin),
                                      block.LitFloatParams(pm::kCalibrationMax), totaliser, timeCoefficient);
  return result;
}

OperationResult ReadLiveValues(MeterOperations& operations, const ParameterBlock& block,
                               double timeCoefficient, LiveValues& values) {
  // If the output request fails, `values` holds the new measurements beside the former current,
  // flow and volume, and the totaliser is not asked for.
  if (auto result = ReadMeasures(operations, block, values); !result.ok()) return result;
  if (auto result = ReadOutput(operations, block, values); !result.ok()) return result;
  return ReadTotalVolume(operations, block, timeCoefficient, values);
}

}  // namespace meter
