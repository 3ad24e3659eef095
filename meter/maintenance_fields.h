#pragma once
// The maintenance screen's boxes as rows of the settings table: which setting
// a box shows (by its object name), the number it shows after the read
// rules, how a typed number goes back into the write image, and whether it
// fits there.
#include <string_view>

#include "meter/parameter_block.h"
#include "meter/settings_table.h"

namespace meter {

// The setting the maintenance screen's box `field` shows ("Text1_4"), or
// nothing when no setting has that box.
const Setting* FindField(std::string_view field);

// The number the box shows for the read image (ParamsLus): bytes, words and
// singles as stored, milliampere words in mA, each after the row's read rule.
// Calibration points are shown on the range and are the caller's.
double FieldNumber(const Setting& setting, const ParameterBlock& block);

// Puts the box's number into the write image (ParamsAEcrire): whole numbers
// rounded halves to even, mA through the output's points.
void StoreFieldNumber(const Setting& setting, double number, ParameterBlock& block);

// Whether the number fits the field it is written to (a byte 0..255, a word,
// a single, a milliampere word); a number that does not would reach the
// meter cut or wrapped.
bool FieldFits(const Setting& setting, double number);

}  // namespace meter
