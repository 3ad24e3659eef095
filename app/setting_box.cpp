/*
 * Turns a box's object name into its settings row, and a number into the text that row calls for.
 */
#include "app/setting_box.h"

#include <QLineEdit>
#include <stdexcept>

#include "app/number_text.h"
#include "meter/maintenance_fields.h"

namespace app {

const meter::Setting& BoxSetting(const QLineEdit* box) {
  const std::string name = box->objectName().toStdString();
  const meter::Setting* setting = meter::FindField(name);
  if (!setting) throw std::logic_error("no setting is shown in the box " + name);
  return *setting;
}

QString BoxText(const meter::Setting& setting, double number) {
  if (setting.decimals != meter::kGeneralText) return PatternText(number, setting.decimals);
  // Narrowed to float first, or a single's 0.1 would show the digits it has as a double,
  // 0.10000000149.
  if (setting.type == meter::SettingType::Single) return GeneralText(static_cast<float>(number));
  return GeneralText(number);
}

}  // namespace app
