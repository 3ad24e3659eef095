/*
 * Gathers the figures of the live screen into one LiveValues and turns that into JSON. The meter's
 * unit code drives the reading: it picks the time coefficient that the meter layer needs and the
 * name of the flow unit, while the customer's unit code picks the unit of the volume. The block
 * must have been read beforehand, since both codes come from it.
 */
#include "cli/live_values.h"

#include "cli/number_text.h"
#include "config/list_names.h"
#include "config/vector_list.h"
#include "meter/live_values.h"
#include "meter/message_lookup.h"
#include "meter/parameter_map.h"
#include "meter/units.h"

namespace cli {

namespace {

std::string ListWord(const config::ConfigFile& config, const char* list, int position) {
  config::VectorList words;
  config.Donne_Liste_Unites_Sortie(meter::kLanguage, list, words);
  return words.Text(position);
}

// Gives 0 when the list has no word for the unit or the word does not start with a number.
// std::stod takes the leading number only, so "60 s" would give 60.
double TimeCoefficient(const config::ConfigFile& config, int unit) {
  const std::string text = ListWord(config, config::lists::kTimeCoefs, unit);
  try {
    return text.empty() ? 0 : std::stod(text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

meter::OperationResult ReadLiveValues(meter::MeterOperations& operations, meter::ParameterBlock& block,
                                      const config::ConfigFile& config, LiveValues& values) {
  // Cleared first, so that a failed reading leaves zeros and no volume rather than figures from an
  // earlier call.
  values = {};
  const int meterUnit = block.ReadByteParams(meter::pm::kMeterUnit);
  const int customerUnit = block.ReadByteParams(meter::pm::kCustomerUnit);
  meter::LiveValues live;
  const auto result = meter::ReadLiveValues(operations, block, TimeCoefficient(config, meterUnit), live);
  if (!result.ok()) return result;
  values.frequencyHz = live.frequencyHz;
  values.standardDeviation = live.standardDeviation;
  values.outputMa = live.outputMa.value_or(0);
  // A negative flow shows as 0, as on the user screen.
  values.flow = live.flow.value_or(0);
  values.flowUnit = ListWord(config, config::lists::kFlowUnits, meterUnit);
  if (live.volume) {
    // As the user screen shows it: in the volume unit of the customer's flow unit.
    values.volume = meter::ConvertirVolume(Rounded(*live.volume, 2), meterUnit, customerUnit);
    values.volumeUnit = ListWord(config, config::lists::kVolumeUnits, customerUnit);
  }
  return result;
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
