/*
 * Converts between numbers and screen text. Both directions work on '.' internally and swap it
 * with the default QLocale's separator at the edge, so text made here can be read back under the
 * same locale.
 */
#include "app/number_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace app {
namespace {

QChar DecimalPoint() {
  return QLocale().decimalPoint().at(0);
}

template <typename T>
QString Shortest(T value) {
  if (!std::isfinite(value)) return QString::number(static_cast<double>(value));
  // Fixed notation has no exponent, so a double can need over 300 characters; 400 holds the
  // longest.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  if (text == "-0") text = "0";
  return text.replace('.', DecimalPoint());
}

}  // namespace

QString GeneralText(double value) {
  return Shortest(value);
}
QString GeneralText(float value) {
  return Shortest(value);
}

QString PatternText(double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);
  // Drops the sign of a rounded zero: -0.001 with 2 decimals gives "-0.00", whose 3 zeros equal 5
  // characters minus sign and point.
  if (text.startsWith('-') && text.count('0') == text.size() - (decimals > 0 ? 2 : 1)) text.remove(0, 1);
  return text.replace('.', DecimalPoint());
}

std::optional<double> NumberIn(const QString& text) {
  QString t = text.trimmed();
  const QChar point = DecimalPoint();
  static const QRegularExpression shape(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eEdD][+-]?\d+)?$)");
  if (point != '.') {
    // With a comma locale "1,5" is read as 1.5, but "1.5" is refused.
    if (t.contains('.')) return std::nullopt;
    t.replace(point, '.');
  }
  if (!shape.match(t).hasMatch()) return std::nullopt;
  t.replace('d', 'e').replace('D', 'e');
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

double NumberOr0(const QString& text) {
  return NumberIn(text).value_or(0.0);
}

}  // namespace app
