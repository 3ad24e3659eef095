#pragma once
// Numbers as dorvane-cli writes them: a decimal point whatever the locale, so
// that scripts and spreadsheets read them the same everywhere.
#include <string>

namespace cli {

// `value` with `decimals` decimals, rounded as printf rounds: "12.35".
std::string Fixed(double value, int decimals);

// `value` rounded to `decimals` decimals, for a JSON number.
double Rounded(double value, int decimals);

}  // namespace cli
