#pragma once
// Numbers as the screens show and take them, with the user's decimal
// separator: the general text of a number (its shortest decimal form, as the
// default conversion to text gives it), fixed patterns such as "0.00", and
// the numeric test of a field.
#include <QString>
#include <optional>

namespace app {

QString GeneralText(double value);
QString GeneralText(float value);
// `decimals` digits after the separator, rounded ("0.00" is 2).
QString PatternText(double value, int decimals);
// The number in a field's text: optional sign, digits, the user's decimal
// separator, an exponent; blanks around it allowed. Nothing when not numeric.
std::optional<double> NumberIn(const QString& text);
// The number in a field, 0 when the field holds none.
double NumberOr0(const QString& text);

}  // namespace app
