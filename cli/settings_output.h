#pragma once
// Settings and differences as dorvane-cli shows them: an aligned text table
// for people, one JSON document for scripts.
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meter/readable_value.h"
#include "meter/settings_compare.h"
#include "meter/settings_table.h"

namespace cli {

// "Name   value unit" for every setting the block's firmware uses, each value
// as a technician reads it (meter/readable_value.h).
void PrintSettings(const meter::BlockImage& block, const meter::ValueNames& names, std::ostream& out);

// The settings as the settings file lists them (name, value, unit), each with
// its readable text under "text".
nlohmann::ordered_json ReadableSettingsJson(const meter::BlockImage& block, const meter::ValueNames& names);

// One line per difference under a header naming the two sides, with the
// readable texts: "Setting  <left>  <right>"; nothing at all when there is
// none.
void PrintDifferences(const std::vector<meter::Difference>& differences, const std::string& left,
                      const std::string& right, std::ostream& out);

// [{"name", "unit", "<left>", "<right>", "<left>_text", "<right>_text"}, ...]:
// the values as text, then as they read in the table.
nlohmann::ordered_json DifferencesJson(const std::vector<meter::Difference>& differences,
                                       const std::string& left, const std::string& right);

}  // namespace cli
