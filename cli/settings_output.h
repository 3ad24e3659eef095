#pragma once
// Settings and differences as dorvane-cli shows them: an aligned text table
// for people, one JSON document for scripts.
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meter/settings_compare.h"
#include "meter/settings_table.h"

namespace cli {

// "Name   value unit" for every setting the block's firmware uses.
void PrintSettings(const meter::BlockImage& block, std::ostream& out);

// One line per difference under a header naming the two sides:
// "Setting  <left>  <right>"; nothing at all when there is none.
void PrintDifferences(const std::vector<meter::Difference>& differences, const std::string& left,
                      const std::string& right, std::ostream& out);

// [{"name", "unit", "<left>", "<right>"}, ...]: the values as text, as they
// read in the table.
nlohmann::ordered_json DifferencesJson(const std::vector<meter::Difference>& differences, const std::string& left,
                                       const std::string& right);

}  // namespace cli
