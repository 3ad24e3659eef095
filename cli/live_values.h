#pragma once
// The live values that the user screen shows, read from the meter: the input
// frequency average, the output current, the flow and the totalised volume,
// with the units that config.xml names for the meter's unit codes.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/config_file.h"
#include "meter/meter_operations.h"
#include "meter/operation_result.h"
#include "meter/parameter_block.h"

namespace cli {

struct LiveValues {
  double frequencyHz = 0;
  double standardDeviation = 0;
  double outputMa = 0;           // 0 when the output is off
  double flow = 0;               // meter flow unit, from the output and the flows at 4 and 20 mA
  std::string flowUnit;          // "m3/h"; empty when the unit code has no name
  std::optional<double> volume;  // customer volume unit; nothing when the unit has no time base
  std::string volumeUnit;
};

// Reads the live variables, the output value and the totaliser through the
// checked operations; the flows, the calibration range and the unit codes
// come from the block last read. A request without a proper reply (none,
// short, garbled, for another request) ends the reading there: the result
// says which, and `values` is not to be shown.
meter::OperationResult ReadLiveValues(meter::MeterOperations& operations, meter::ParameterBlock& block,
                                      const config::ConfigFile& config, LiveValues& values);

// {"frequency_hz", "standard_deviation", "output_ma", "flow", "flow_unit",
// "volume", "volume_unit"}: numbers rounded to two decimals as the screens
// show them; volume null when it cannot be worked out.
nlohmann::ordered_json ToJson(const LiveValues& values);

}  // namespace cli
