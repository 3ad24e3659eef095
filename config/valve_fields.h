#pragma once
// Reading a row that `XMLCoefAccess::DonneLigne` joined.
#include <string>
#include <string_view>
#include <vector>

namespace config {

// The fields of a joined row, split at every ";".
std::vector<std::string> SplitValveRow(std::string_view joined);

// The number that the text begins with, a point as decimal separator, blanks
// before it skipped; 0 when the text does not begin with a number. "12.5 Hz"
// reads 12.5, "1e3" 1000, "abc" 0.
double LeadingNumber(std::string_view text);

}  // namespace config
