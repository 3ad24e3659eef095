/*
 * Moves numbers between the maintenance screen's boxes and the parameter block, guided by the
 * setting's row in the table. FieldNumber, StoreFieldNumber and FieldFits switch on the same type
 * and treat one without a case as a plain word, so a new type has to be considered in all three.
 * StoreFieldNumber does not check the range; callers ask FieldFits first.
 */
#include "meter/maintenance_fields.h"

#include <algorithm>
#include <vector>

#include "meter/maintenance_values.h"
#include "meter/rounding.h"
#include "meter/units.h"
#include "meter/user_settings.h"
#include "meter/validation.h"

namespace meter {

namespace {

// With a readMax of 1000, a stored 1001 becomes 0 under ZeroOutside and 1000 under AtMost. AtMost
// has no lower limit, so a negative value passes through it.
int ApplyReadRule(const Setting& setting, int stored) {
  switch (setting.readRule) {
    case ReadRule::ZeroOutside:
      return ZeroOutside(stored, 0, setting.readMax);
    case ReadRule::AtMost:
      return std::min(stored, setting.readMax);
    case ReadRule::AsStored:
      break;
  }
  return stored;
}

// Reading, storing and checking must all use this same offset, otherwise a current would shift by
// 4 mA, which is 250 points.
int OutputOffset(const Setting& setting) {
  return setting.withOffset ? 1 : 0;
}

}  // namespace

const Setting* FindField(std::string_view field) {
  // An empty name would match the first row whose field is empty.
  if (field.empty()) return nullptr;
  for (const auto& setting : Settings())
    if (setting.field == field) return &setting;
  return nullptr;
}

double FieldNumber(const Setting& setting, const ParameterBlock& block) {
  switch (setting.type) {
    case SettingType::Byte:
      return ApplyReadRule(setting, block.ReadByteParams(setting.index));
    case SettingType::MilliampereWord:
      // The read rule works on the stored points before the conversion, so readMax is in points
      // for these rows, not in mA.
      return M_Vers_Ma(ApplyReadRule(setting, block.LitMotParams(setting.index)), OutputOffset(setting));
    case SettingType::Single:
      return block.LitFloatParams(setting.index);
    default:
      return ApplyReadRule(setting, block.LitMotParams(setting.index));
  }
}

void StoreFieldNumber(const Setting& setting, double number, ParameterBlock& block) {
  switch (setting.type) {
    case SettingType::Byte:
      block.WriteByteParams(setting.index, static_cast<int>(RoundHalfEven(number)));
      return;
    case SettingType::MilliampereWord:
      block.EcritMotParams(setting.index, Ma_Vers_M(number, OutputOffset(setting)));
      return;
    case SettingType::Single:
      block.EcritFloatParams(setting.index, number);
      return;
    default:
      block.EcritMotParams(setting.index, RoundHalfEven(number));
      return;
  }
}

bool FieldFits(const Setting& setting, double number) {
  switch (setting.type) {
    case SettingType::Byte:
      return FitsByte(number);
    case SettingType::MilliampereWord:
      return FitsMilliamperes(number, OutputOffset(setting));
    case SettingType::Single:
      return FitsSingle(number);
    default:
      // A viaInteger row is held to the signed 16-bit range, so 40000 is refused there.
      return setting.viaInteger ? FitsInteger(number) : FitsWord(number);
  }
}

// The maintenance screen's checked boxes are the table's rows with a field range.
std::span<const ValueRange> MaintenanceRanges() {
  // Built at the first call and kept until the program ends, which is what keeps the returned span
  // valid.
  static const std::vector<ValueRange> ranges = [] {
    std::vector<ValueRange> checked;
    for (const auto& setting : Settings())
      if (setting.fieldRange)
        checked.push_back({setting.field, setting.fieldRange->Min, setting.fieldRange->Max});
    return checked;
  }();
  return ranges;
}

}  // namespace meter
