#include "cli/live_values.h"

#include "cli/number_text.h"
#include "config/list_names.h"
#include "config/vector_list.h"
#include "meter/message_lookup.h"
#include "meter/parameter_map.h"
#include "meter/units.h"
#include "meter/user_settings.h"

namespace cli {

namespace {

std::string ListWord(const config::ConfigFile& config, const char* list, int position) {
  config::VectorList words;
  config.Donne_Liste_Unites_Sortie(meter::kLanguage, list, words);
  return words.Text(position);
}

double TimeCoefficient(const config::ConfigFile& config, int unit) {
  const std::string text = ListWord(config, config::lists::kCoefTemps, unit);
  try {
    return text.empty() ? 0 : std::stod(text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

meter::OperationResult ReadLiveValues(meter::MeterOperations& operations, meter::ParameterBlock& block,
                                      const config::ConfigFile& config, LiveValues& values) {
  values = {};
  if (auto result = operations.ReadVariables(); !result.ok()) return result;
  int points = 0;
  if (auto result = operations.ReadOutputPoints(points); !result.ok()) return result;
  double totaliser = 0;
  if (auto result = operations.ReadVolume(totaliser); !result.ok()) return result;

  values.frequencyHz = block.LitFloatVars(meter::live::kFrequencyAverage);
  values.standardDeviation = block.LitFloatVars(meter::live::kStandardDeviation);

  values.outputMa = meter::OutputCurrent(points).value_or(0);
  // A negative flow shows as 0, as on the user screen.
  values.flow = meter::FlowFromOutput(block.LitFloatParams(meter::pm::kFlowAt4mA),
                                      block.LitFloatParams(meter::pm::kFlowAt20mA), points)
                    .value_or(0);
  const int meterUnit = block.LitOctetParams(meter::pm::kMeterUnit);
  const int customerUnit = block.LitOctetParams(meter::pm::kCustomerUnit);
  values.flowUnit = ListWord(config, config::lists::kUnitesSortie, meterUnit);

  if (const auto volume = meter::VolumeFromTotaliser(block.LitFloatParams(meter::pm::kCalibrationMin),
                                                     block.LitFloatParams(meter::pm::kCalibrationMax),
                                                     totaliser, TimeCoefficient(config, meterUnit))) {
    // As the user screen shows it: in the volume unit of the customer's flow unit.
    values.volume = meter::ConvertirVolume(Rounded(*volume, 2), meterUnit, customerUnit);
    values.volumeUnit = ListWord(config, config::lists::kVolumeSortie, customerUnit);
  }
  return {};
}

nlohmann::ordered_json ToJson(const LiveValues& values) {
  return {
      {"frequency_hz", Rounded(values.frequencyHz, 2)},
      {"standard_deviation", Rounded(values.standardDeviation, 2)},
      {"output_ma", Rounded(values.outputMa, 2)},
      {"flow", Rounded(values.flow, 2)},
      {"flow_unit", values.flowUnit},
      {"volume",
       values.volume ? nlohmann::ordered_json(Rounded(*values.volume, 2)) : nlohmann::ordered_json()},
      {"volume_unit", values.volume ? nlohmann::ordered_json(values.volumeUnit) : nlohmann::ordered_json()},
  };
}

}  // namespace cli
