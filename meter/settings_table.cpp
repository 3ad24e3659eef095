/*
 * Describes where the named settings sit in a parameter block, and turns their bytes into typed
 * values and back. Callers take a row from Settings or FindSetting and hand it to DecodeSetting
 * with a block, or to EncodeSetting with a value as well. Both switch on the row's type, so a new
 * type needs a case in each of them and in ByteLength. The other functions answer questions about
 * a row: whether it is written, which firmware uses it, its range and its unit.
 */
#include "meter/settings_table.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "meter/firmware_version.h"
#include "meter/maintenance_values.h"
#include "meter/number_text.h"
#include "meter/parameter_map.h"

namespace meter {

namespace {

using T = SettingType;
using U = SettingUnit;
using R = RangeScreen;

// Captions as the screens show them. Where a caption is built at run time
// (the band rows of the maintenance screen) or two fields share one ("Gain"
// before and from 1.61), the name adds what tells them apart. Rows name only
// the members they set; the others keep their defaults on purpose.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
// The names are keys as well as captions: settings files and the leave-out lists find rows by
// them. After a rename, the old name in a saved file finds no row and CheckSettings passes over
// it, so that value is no longer compared with the bytes. A name must be unique, since FindSetting
// stops at the first match. A row with R::Maintenance takes its range from fieldRange, one with
// R::User is looked up by rangeField, and a version limit left out means that there is none.
constexpr std::array kSettings{
    Setting{.name = "Low Gain", .index = pm::kLowGain, .type = T::Single, .field = "Text1_0", .decimals = 2},
    Setting{
        .name = "Low Offset", .index = pm::kLowOffset, .type = T::Single, .field = "Text1_1", .decimals = 2},
    Setting{
        .name = "High Gain", .index = pm::kHighGain, .type = T::Single, .field = "Text1_2", .decimals = 2},
    Setting{.name = "High Offset",
            .index = pm::kHighOffset,
            .type = T::Single,
            .field = "Text1_3",
            .decimals = 2},
    Setting{.name = "Standard Deviation % (band 1)",
            .index = pm::kStdDevBand1,
            .type = T::Single,
            .unit = U::Percent,
            .rangeScreen = R::Maintenance,
            .field = "Text1_4",
            .fieldRange = Limits{1, 100}},
    Setting{.name = "IIR Filter (0 : (Max)--1000 (Min))",
            .index = pm::kIirFilter,
            .type = T::Word,
            .rangeScreen = R::Maintenance,
            .field = "Text1_5",
            .fieldRange = Limits{1, 1000},
            .readRule = ReadRule::ZeroOutside,
            .readMax = kIirFilterMax,
            .viaInteger = true},
    Setting{.name = "Disable 4-20 mA Output for low power",
            .index = pm::kOutputConfig,
            .type = T::Bit,
            .bitMask = pm::kOutputConfigCurrentBit,
            .inverted = true},
    Setting{.name = "Pulse Mode on Serial Output",
            .index = pm::kOutputConfig,
            .type = T::Bit,
            .bitMask = pm::kOutputConfigPulseBit},
    Setting{.name = "Max Output Delta (mA)",
            .index = pm::kMaxOutputDelta,
            .type = T::MilliampereWord,
            .unit = U::Milliampere,
            .rangeScreen = R::Maintenance,
            .field = "Text1_10",
            .fieldRange = Limits{0, 20},
            .readRule = ReadRule::ZeroOutside,
            .readMax = kMaxOutputDeltaMax},
    Setting{.name = "Default Output (mA)",
            .index = pm::kDefaultOutput,
            .type = T::MilliampereWord,
            .unit = U::Milliampere,
            .withOffset = true,
            .rangeScreen = R::Maintenance,
            .field = "Text1_20",
            .fieldRange = Limits{3, 20},
            .readRule = ReadRule::AtMost,
            .readMax = kDefaultOutputMax},
    Setting{.name = "Tempo Before Default Output (Sec.)",
            .index = pm::kDefaultOutputDelay,
            .type = T::Word,
            .unit = U::Seconds,
            .rangeScreen = R::Maintenance,
            .field = "Text1_12",
            .fieldRange = Limits{0, 3600},
            .readRule = ReadRule::ZeroOutside,
            .readMax = kDefaultOutputDelayMax,
            .viaInteger = true},
    Setting{.name = "Pulse Number (band 1)",
            .index = pm::kPulsesBand1,
            .type = T::Byte,
            .rangeScreen = R::Maintenance,
            .field = "Text1_13",
            .fieldRange = Limits{1, 20}},
    Setting{.name = "Low Cut Off (Hz)",
            .index = pm::kLowCutOff,
            .type = T::Byte,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "CoupureBasse",
            .fieldRange = Limits{0, 255}},
    Setting{.name = "Pulse Number (band 2)",
            .index = pm::kPulsesBand2,
            .type = T::Byte,
            .rangeScreen = R::Maintenance,
            .field = "Text1_14",
            .fieldRange = Limits{1, 20}},
    Setting{.name = "High Cut Off (Hz)",
            .index = pm::kHighCutOff,
            .type = T::Byte,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "CoupureHaute",
            .fieldRange = Limits{0, 255}},
    Setting{.name = "Pulse Number (band 3)",
            .index = pm::kPulsesBand3,
            .type = T::Byte,
            .rangeScreen = R::Maintenance,
            .field = "Text1_15",
            .fieldRange = Limits{1, 20}},
    // The points are stored as points; the maintenance screen shows and checks
    // the flow each one stands for on the calibration range.
    Setting{.name = "Low Point",
            .index = pm::kCalibrationPoint[0],
            .type = T::Word,
            .unit = U::Points,
            .field = "ValeurCalibration_0",
            .fieldRange = Limits{0, kCalibrationFlowMax},
            .decimals = 2},
    Setting{.name = "Middle Point",
            .index = pm::kCalibrationPoint[1],
            .type = T::Word,
            .unit = U::Points,
            .field = "ValeurCalibration_1",
            .fieldRange = Limits{0, kCalibrationFlowMax},
            .decimals = 2},
    Setting{.name = "High Point",
            .index = pm::kCalibrationPoint[2],
            .type = T::Word,
            .unit = U::Points,
            .field = "ValeurCalibration_2",
            .fieldRange = Limits{0, kCalibrationFlowMax},
            .decimals = 2},
    Setting{.name = "Low Point Hz",
            .index = pm::kCalibrationFrequency[0],
            .type = T::Single,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "ValeurHz_0",
            .fieldRange = Limits{1, 2000},
            .decimals = 2},
    Setting{.name = "Middle Point Hz",
            .index = pm::kCalibrationFrequency[1],
            .type = T::Single,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "ValeurHz_1",
            .fieldRange = Limits{1, 2000},
            .decimals = 2},
    Setting{.name = "High Point Hz",
            .index = pm::kCalibrationFrequency[2],
            .type = T::Single,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "ValeurHz_2",
            .fieldRange = Limits{1, 2000},
            .decimals = 2},
    Setting{.name = "Standard Deviation % (band 2)",
            .index = pm::kStdDevBand2,
            .type = T::Single,
            .unit = U::Percent,
            .field = "Text1_16"},
    Setting{.name = "Standard Deviation % (band 3)",
            .index = pm::kStdDevBand3,
            .type = T::Single,
            .unit = U::Percent,
            .field = "Text1_17"},
    Setting{.name = "Factory Values Request (63)", .index = pm::kFactoryRequestA, .type = T::Byte},
    Setting{.name = "Factory Values Request (64)", .index = pm::kFactoryRequestB, .type = T::Byte},
    Setting{.name = "Serial N°", .index = pm::kSerialNumber, .type = T::Long},
    Setting{
        .name = "Programming date", .index = pm::kModificationDate, .type = T::Long, .unit = U::MeterSeconds},
    Setting{.name = "Version", .index = pm::kVersionMinor, .type = T::Version},
    Setting{.name = "Cut Off Frequency (hz)",
            .index = pm::kCutOffFrequency,
            .type = T::Word,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "Text1_19",
            .fieldRange = Limits{0, 2000},
            .decimals = 0,
            .viaInteger = true},
    Setting{.name = "Low Pass Filter Factor (2 is normal value)",
            .index = pm::kLowPassFactor,
            .type = T::Single,
            .rangeScreen = R::Maintenance,
            .field = "Text1_21",
            .fieldRange = Limits{0, 1000},
            .decimals = 1},
    Setting{.name = "Pulse Number (band 4)",
            .index = pm::kPulsesBand4,
            .type = T::Byte,
            .rangeScreen = R::Maintenance,
            .field = "Text1_23",
            .fieldRange = Limits{1, 20}},
    Setting{.name = "Standard Deviation % (band 4)",
            .index = pm::kStdDevBand4,
            .type = T::Single,
            .unit = U::Percent,
            .field = "Text1_22"},
    Setting{.name = "Legacy Value (90)", .index = pm::kLegacySingle90, .type = T::Single},
    Setting{.name = "Pulse Output Factor", .index = pm::kPulseFactor, .type = T::Long},
    Setting{.name = "Pulse Width",
            .index = pm::kPulseWidth,
            .type = T::Word,
            .unit = U::TenMilliseconds,
            .rangeScreen = R::User,
            .rangeField = "VolumePulseWidth"},
    Setting{.name = "Gain (before 1.61)",
            .index = pm::kGainRatioOld,
            .type = T::Single,
            .unit = U::Ratio,
            .rangeScreen = R::User,
            .rangeField = "LocalCoef",
            .belowVersion = version::k161},
    Setting{.name = "Meter Units", .index = pm::kMeterUnit, .type = T::Byte, .unit = U::FlowUnitCode},
    Setting{.name = "Minimum Input Freq (Hz)",
            .index = pm::kMinInputFrequency,
            .type = T::Word,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "Text1_11",
            .fieldRange = Limits{3, 1000}},
    Setting{.name = "Output Scale Gain",
            .index = pm::kOutputScaleGain,
            .type = T::Single,
            .fromVersion = version::k161},
    Setting{.name = "Output Scale Offset",
            .index = pm::kOutputScaleOffset,
            .type = T::Word,
            .fromVersion = version::k161},
    Setting{.name = "Gain",
            .index = pm::kGainRatio,
            .type = T::Single,
            .unit = U::Ratio,
            .rangeScreen = R::User,
            .rangeField = "LocalCoef",
            .fromVersion = version::k161},
    Setting{.name = "Zero Adjust OFFSET",
            .index = pm::kZeroAdjust,
            .type = T::MilliampereWord,
            .unit = U::Milliampere,
            .rangeScreen = R::User,
            .rangeField = "ZeroAdjustOffset",
            .fromVersion = version::k161},
    Setting{.name = "Flow Range 20 mA",
            .index = pm::kFlowAt20mA,
            .type = T::Single,
            .unit = U::CustomerFlow,
            .rangeScreen = R::User,
            .rangeField = "MaxCalibration",
            .fromVersion = version::k161},
    Setting{.name = "Flow Range 4 mA",
            .index = pm::kFlowAt4mA,
            .type = T::Single,
            .unit = U::CustomerFlow,
            .rangeScreen = R::User,
            .rangeField = "MinCalibration",
            .fromVersion = version::k161},
    Setting{.name = "Standard Deviation % (band 0)",
            .index = pm::kStdDevBand0,
            .type = T::Single,
            .unit = U::Percent,
            .field = "Text1_25"},
    Setting{.name = "Pulse Number (band 0)",
            .index = pm::kPulsesBand0,
            .type = T::Byte,
            .rangeScreen = R::Maintenance,
            .field = "Text1_24",
            .fieldRange = Limits{1, 20}},
    Setting{.name = "Very Low Cut Off (Hz)",
            .index = pm::kVeryLowCutOff,
            .type = T::Byte,
            .unit = U::Hertz,
            .rangeScreen = R::Maintenance,
            .field = "CoupureTresBasse",
            .fieldRange = Limits{0, 255}},
    Setting{.name = "Max Value",
            .index = pm::kCalibrationMax,
            .type = T::Single,
            .unit = U::MeterFlow,
            .rangeScreen = R::Maintenance,
            .field = "MaxCalibration",
            .fieldRange = Limits{0, kCalibrationFlowMax},
            .decimals = 2},
    Setting{.name = "Min Value",
            .index = pm::kCalibrationMin,
            .type = T::Single,
            .unit = U::MeterFlow,
            .rangeScreen = R::Maintenance,
            .field = "MinCalibration",
            .fieldRange = Limits{0, kCalibrationFlowMax},
            .decimals = 2},
    Setting{.name = "Zero Adjust OFFSET (before 1.61)",
            .index = pm::kZeroAdjustOld,
            .type = T::MilliampereWord,
            .unit = U::Milliampere,
            .rangeScreen = R::User,
            .rangeField = "ZeroAdjustOffset",
            .belowVersion = version::k161},
    Setting{.name = "Units", .index = pm::kCustomerUnit, .type = T::Byte, .unit = U::FlowUnitCode},
    // 1 metric table, 0 US table.
    Setting{.name = "Valve Table", .index = pm::kValveTable, .type = T::Byte},
    Setting{.name = "Valve Type", .index = pm::kValveIndex, .type = T::Byte},
    Setting{.name = "Table Name", .index = pm::kTableName, .type = T::Text, .length = pm::kTableNameLength},
    Setting{.name = "Table Comment",
            .index = pm::kTableComment,
            .type = T::Text,
            .length = pm::kTableCommentLength},
    Setting{.name = "Size", .index = pm::kSizeIndex, .type = T::Byte},
    Setting{
        .name = "Start Date/Time", .index = pm::kVolumeResetDate, .type = T::Long, .unit = U::MeterSeconds},
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

std::string Describe(const Setting& setting) {
  return "\"" + std::string(setting.name) + "\"";
}

// A whole number from a value of either numeric kind; a fraction is refused.
std::int64_t WholeNumber(const Setting& setting, const SettingValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return *n;
  if (const auto* d = std::get_if<double>(&value)) {
    // 3.0 passes as 3, while 3.5, NaN and the infinities are refused. The limit lies just under 2
    // to the power of 53 (about 9.007e15), below which a double holds each whole number exactly,
    // so the cast neither overflows nor changes the value.
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.0e15)
      return static_cast<std::int64_t>(*d);
    throw std::invalid_argument(Describe(setting) + " takes a whole number, not " +
                                FormatSettingValue(value));
  }
  throw std::invalid_argument(Describe(setting) + " takes a number, not " + FormatSettingValue(value));
}

// Both limits are included: for a byte, 255 passes and 256 is refused. Callers rely on this check
// when they narrow the result to a smaller type.
std::int64_t WholeNumberWithin(const Setting& setting, const SettingValue& value, std::int64_t min,
                               std::int64_t max) {
  const auto n = WholeNumber(setting, value);
  if (n < min || n > max)
    throw std::invalid_argument(Describe(setting) + " takes a number from " + std::to_string(min) + " to " +
                                std::to_string(max) + ", not " + std::to_string(n));
  return n;
}

// Lets NaN and the infinities through, so the callers in EncodeSetting test for them before they
// write.
double Number(const Setting& setting, const SettingValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  throw std::invalid_argument(Describe(setting) + " takes a number, not " + FormatSettingValue(value));
}

double SingleAsShortestDouble(double widened) {
  // NaN and the infinities have no digits to shorten, so they are handed back as they came.
  if (!std::isfinite(widened)) return widened;
  // The shortest text of the single, read back as a double: 1.1f gives 1.1,
  // which converts to the same single again.
  char text[64];
  // The cast back to float is what makes the text short: the single 1.1 widened to a double prints
  // as 1.100000023841858, but as a float it prints as 1.1. Nothing is lost, because the value came
  // from a single.
  const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(widened)).ptr;
  // from_chars leaves its target alone when it fails, so the widened value would then stand.
  double shortest = widened;
  std::from_chars(text, end, shortest);
  return shortest;
}

void EncodeBit(const Setting& setting, const SettingValue& value, ParameterBlock& block) {
  const auto* on = std::get_if<bool>(&value);
  if (!on) throw std::invalid_argument(Describe(setting) + " is on or off (true or false)");
  // For an inverted setting, on means that the bit is clear. With the byte at 0x05, mask 0x01 and
  // inverted set, true gives bitSet false and the byte becomes 0x04; false gives bitSet true and
  // the byte stays 0x05.
  const bool bitSet = *on != setting.inverted;
  // Starts from the block to send and not from the block as read, so that an earlier change to
  // another bit of the same byte is kept. The two settings in the output configuration byte depend
  // on this.
  int byte = block.ParamsAEcrire[static_cast<std::size_t>(setting.index)];
  byte = bitSet ? (byte | setting.bitMask) : (byte & ~setting.bitMask);
  block.WriteByteParams(setting.index, byte);
}

}  // namespace

// The table lives as long as the program, so a pointer to one of its rows, as Difference holds,
// stays good.
std::span<const Setting> Settings() {
  return kSettings;
}

// Looks for the exact name, upper and lower case included, and gives null when there is none.
// CheckSettings uses that null to pass over settings that it does not know.
const Setting* FindSetting(std::string_view name) {
  for (const auto& setting : kSettings)
    if (setting.name == name) return &setting;
  return nullptr;
}

// The comparison walks from index over this many bytes, so a length that is too short would hide
// changes and one that is too long would blame a neighbour. A text has no length of its own type
// and takes the row's.
int ByteLength(const Setting& setting) {
  switch (setting.type) {
    case T::Byte:
    case T::Bit:
      return 1;
    case T::Word:
    case T::MilliampereWord:
    case T::Version:
      return 2;
    case T::Single:
    case T::Long:
      return 4;
    case T::Text:
      return setting.length;
  }
  // Reached only for a value outside the enumeration; a loop over the bytes then does nothing.
  return 0;
}

// A bit setting owns only its mask, so two of them can share a byte without either one claiming
// the other's bit or the bits that neither names.
std::uint8_t CoveredBits(const Setting& setting) {
  return setting.type == T::Bit ? setting.bitMask : 0xFF;
}

// A row counts as written only when it lies wholly inside one of the two spans, both ends
// included. One that reaches over an end is reported as not written.
bool IsWritten(const Setting& setting, bool withSerialNumber) {
  const int first = setting.index, last = setting.index + ByteLength(setting) - 1;
  const bool low = first >= pm::kReadFirst && last <= pm::kWriteLast;
  const bool upper = first >= pm::kUpperFirst && last <= pm::kUpperLast;
  // Two spans overlap when each starts no later than the other ends. A single shared byte is
  // enough, so a row that only touches the serial number is held back with it.
  const bool serial = first <= pm::kSerialNumberEnd && last >= pm::kSerialNumber;
  return (low || upper) && (withSerialNumber || !serial);
}

// The lower limit is included and the upper one is not, so firmware at exactly version::k161 uses
// "Gain" and no longer "Gain (before 1.61)". A limit of 0 means no limit, and with an unknown
// version all rows count as in use.
bool InUse(const Setting& setting, std::optional<double> version) {
  if (!version) return true;
  if (setting.fromVersion != 0 && *version < setting.fromVersion) return false;
  if (setting.belowVersion != 0 && *version >= setting.belowVersion) return false;
  return true;
}

// Gives a range only where it applies to the stored value. "Low Point" has a fieldRange but no
// rangeScreen, because its limits are for the flow on the screen while the block holds points, so
// it gets no range here.
std::optional<ValueRange> RangeOf(const Setting& setting) {
  switch (setting.rangeScreen) {
    case R::Maintenance:
      if (!setting.fieldRange) break;
      return ValueRange{setting.field, setting.fieldRange->Min, setting.fieldRange->Max};
    case R::User:
      return FindRange(UserRanges(), setting.rangeField);
    case R::None:
      break;
  }
  return std::nullopt;
}

// The switch has no default, so a compiler that warns about missing cases points out a new unit.
// The texts go into settings files and lists of differences.
std::string_view UnitText(SettingUnit unit) {
  switch (unit) {
    case U::None:
      return "";
    case U::Percent:
      return "%";
    case U::Hertz:
      return "Hz";
    case U::Milliampere:
      return "mA";
    case U::Seconds:
      return "s";
    case U::TenMilliseconds:
      return "x 10 ms";
    case U::Points:
      return "points";
    case U::MeterFlow:
      return "meter flow unit";
    case U::CustomerFlow:
      return "customer flow unit";
    case U::FlowUnitCode:
      return "flow unit code";
    case U::MeterSeconds:
      return "meter seconds";
    case U::Ratio:
      return "ratio";
  }
  return "";
}

// The type of the row fixes the kind of the result: whole numbers for bytes, words and longs, a
// double for milliamperes and singles, a bool for a bit, and a text for texts and the version.
// EncodeSetting takes the same kinds back, except for the version.
SettingValue DecodeSetting(const Setting& setting, const ParameterBlock& block) {
  switch (setting.type) {
    case T::Byte:
      return std::int64_t{block.ReadByteParams(setting.index)};
    case T::Word:
      return std::int64_t{block.LitMotParams(setting.index)};
    case T::MilliampereWord:
      return M_Vers_Ma(block.LitMotParams(setting.index), setting.withOffset ? 1 : 0);
    case T::Single:
      return SingleAsShortestDouble(block.LitFloatParams(setting.index));
    case T::Long:
      return std::int64_t{block.ReadLongParams(setting.index)};
    case T::Text:
      return block.LitChaineParams(setting.index, setting.length);
    case T::Bit:
      // The comparison with inverted works like an exclusive or: when the bit is set and the row
      // is inverted, true != true gives false. EncodeBit applies the same rule the other way
      // round.
      return ((block.ReadByteParams(setting.index) & setting.bitMask) != 0) != setting.inverted;
    case T::Version:
      // The row's index is that of the minor byte; the byte after it goes in as the first
      // argument.
      return VersionText(block.ReadByteParams(setting.index + 1), block.ReadByteParams(setting.index));
  }
  return std::int64_t{0};
}

// Each case checks its value before it writes, so a refused value leaves the block as it was. The
// check is only whether the field can hold the value; the ranges that RangeOf gives are not looked
// at here, and a caller that wants them kept must test them first.
void EncodeSetting(const Setting& setting, const SettingValue& value, ParameterBlock& block) {
  switch (setting.type) {
    case T::Byte:
      block.WriteByteParams(setting.index, static_cast<int>(WholeNumberWithin(setting, value, 0, 255)));
      return;
    case T::Word:
      // The limits cover both ways of reading 16 bits, signed and unsigned; -1 and 65535, for
      // example, are the same bit pattern, 0xFFFF.
      block.EcritMotParams(setting.index,
                           static_cast<double>(WholeNumberWithin(setting, value, -32768, 65535)));
      return;
    case T::MilliampereWord: {
      const int ofs = setting.withOffset ? 1 : 0;
      const double mA = Number(setting, value);
      // Written as "not within" on purpose: a comparison with NaN is false, so NaN is refused
      // here, while a test for below or above would let it through. The limits are those of a
      // signed word, converted with the row's own offset.
      if (!(mA >= M_Vers_Ma(-32768, ofs) && mA <= M_Vers_Ma(32767, ofs)))
        throw std::invalid_argument(Describe(setting) +
                                    " does not fit its field: " + FormatSettingValue(value));
      block.EcritMotParams(setting.index, Ma_Vers_M(mA, ofs));
      return;
    }
    case T::Single: {
      const double number = Number(setting, value);
      // A single reaches to about 3.4e38, so 1e39 is refused. The test comes before the write
      // because converting a double beyond that range to a float is undefined in C++.
      if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        throw std::invalid_argument(Describe(setting) + " takes a number that a single holds, not " +
                                    FormatSettingValue(value));
      block.EcritFloatParams(setting.index, number);
      return;
    }
    case T::Long:
      block.WriteLongParams(setting.index, static_cast<std::int32_t>(WholeNumberWithin(
                                               setting, value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max())));
      return;
    case T::Text: {
      const auto* text = std::get_if<std::string>(&value);
      // Numbers are not turned into text here; a value of another kind is refused.
      if (!text) throw std::invalid_argument(Describe(setting) + " takes a text");
      block.EcritChaineParams(setting.index, setting.length, *text);
      return;
    }
    case T::Bit:
      EncodeBit(setting, value, block);
      return;
    case T::Version:
      // Leaves the switch for the throw below, which also catches a type outside the enumeration.
      break;
  }
  throw std::invalid_argument(Describe(setting) + " is kept by the meter's firmware and cannot be set");
}

// Serves for comparing as well as for display: CheckSettings holds the text of the file's value
// against that of the block's. The words for NaN and the infinities are also what ValueJson writes
// to the file, so they must stay the same for older files to load.
std::string FormatSettingValue(const SettingValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::isnan(*d)) return "NaN";
    if (std::isinf(*d)) return *d > 0 ? "Infinity" : "-Infinity";
    return FormatGeneral(*d);
  }
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  // The other three kinds are ruled out by now, so only a text is left.
  return std::get<std::string>(value);
}

// Fills both images, so that a read and an edit start from the same bytes. EncodeBit takes the
// untouched bits from ParamsAEcrire, and with that image left empty it would clear the neighbours
// of the bit it sets.
ParameterBlock BlockOf(const BlockImage& image) {
  ParameterBlock block;
  block.ParamsLus = image;
  block.ParamsAEcrire = image;
  return block;
}

}  // namespace meter
