#pragma once
// A maintenance screen box and the row of the settings table it shows, found
// by the box's object name; and the text a number gets in that box.
#include <QString>

#include "meter/settings_table.h"

class QLineEdit;

namespace app {

// The setting the box shows. A box the table does not name is a fault of the
// screen's construction: std::logic_error.
const meter::Setting& BoxSetting(const QLineEdit* box);

// The number as the box shows it: the row's pattern, or the general text (a
// single with the digits the single has).
QString BoxText(const meter::Setting& setting, double number);

}  // namespace app
