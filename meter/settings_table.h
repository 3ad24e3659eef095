#pragma once
// The meter's settings by name: for every setting of the parameter block, the
// caption it has on the screens, where and how it is stored, its unit, the
// range the screens check, and whether the parameter write sends it. The
// settings files, the comparisons and the command line work from this table;
// the indexes themselves come from meter/parameter_map.h.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "meter/parameter_block.h"
#include "meter/validation.h"

namespace meter {

// The bytes of one parameter image, addresses 0 to 256.
using BlockImage = std::array<std::uint8_t, ParameterBlock::kParamsSize>;

enum class SettingType {
  Byte,             // unsigned, 0 to 255
  Word,             // 16 bits, read signed
  MilliampereWord,  // a word of output points, shown in mA (with or without the 4 mA offset)
  Single,           // IEEE 754 single
  Long,             // 32 bits, signed
  Text,             // `length` space-padded characters
  Bit,              // one bit of a byte
  Version,          // the firmware's version bytes (minor, major): read only
};

enum class SettingUnit {
  None,
  Percent,
  Hertz,
  Milliampere,
  Seconds,
  TenMilliseconds,
  Points,        // calibration points, 0 to 1000 across the calibration range
  MeterFlow,     // the meter flow unit ("Meter Units")
  CustomerFlow,  // the customer flow unit ("Units")
  FlowUnitCode,  // a flow unit code, 0 to 6
  MeterSeconds,  // a date stamp in the meter's seconds count
  Ratio,
};

// Which screen's range check applies to a setting's value: the maintenance
// screen's is the row's own field range, the user screen's its range table.
enum class RangeScreen { None, Maintenance, User };

// The limits a box's text is checked against, both included.
struct Limits {
  double Min;
  double Max;
};

// How the maintenance screen shows a setting read from the block: as stored,
// as 0 when outside 0..readMax, or at most readMax.
enum class ReadRule { AsStored, ZeroOutside, AtMost };

// The maintenance screen's pattern for a number that has no fixed decimals.
inline constexpr int kGeneralText = -1;

struct Setting {
  std::string_view name;  // the screen's caption, trimmed; unique in the table
  int index = 0;          // first byte in the block
  SettingType type = SettingType::Byte;
  SettingUnit unit = SettingUnit::None;
  int length = 0;            // characters of a text; other types have a fixed size
  std::uint8_t bitMask = 0;  // Bit: the bit within the byte at `index`
  bool inverted = false;     // Bit: the setting is on when the bit is clear
  bool withOffset = false;   // MilliampereWord: 0 points is 4 mA
  RangeScreen rangeScreen = RangeScreen::None;
  std::string_view rangeField;  // RangeScreen::User: the field of its range table
  // The maintenance screen's box that shows the setting ("Text1_4"), empty
  // when it has none, with the range its text is checked against.
  std::string_view field;
  std::optional<Limits> fieldRange;
  int decimals = kGeneralText;  // the box's pattern: "0.00" is 2
  ReadRule readRule = ReadRule::AsStored;
  int readMax = 0;
  // The write passes the box's number through a 16-bit signed working value,
  // so a word beyond 32767 does not fit.
  bool viaInteger = false;
  double fromVersion = 0;   // used by firmware from this version on (0: any)
  double belowVersion = 0;  // used by firmware below this version (0: any)
};

// A setting's value: whole numbers for bytes, words, longs; numbers for mA
// words and singles; a truth value for bits; text for texts and the version.
using SettingValue = std::variant<std::int64_t, double, bool, std::string>;

// Every setting, in block order.
std::span<const Setting> Settings();
const Setting* FindSetting(std::string_view name);

// Bytes the setting occupies from `index`.
int ByteLength(const Setting& setting);
// The bits of each byte that the setting covers (0xFF for whole bytes).
std::uint8_t CoveredBits(const Setting& setting);
// True when the parameter write (EcritParams) sends the setting's bytes; the
// serial number only goes when the write is asked to send it.
bool IsWritten(const Setting& setting, bool withSerialNumber);
// True when firmware `version` uses the setting (any setting when the
// version is unknown).
bool InUse(const Setting& setting, std::optional<double> version);
// The range the screens check for the setting, from meter/validation.h.
std::optional<ValueRange> RangeOf(const Setting& setting);
// "%", "Hz", "mA", ...; empty for SettingUnit::None.
std::string_view UnitText(SettingUnit unit);

// The setting's value in the read image (ParamsLus). Singles give the
// shortest decimal that reads back as the same single.
SettingValue DecodeSetting(const Setting& setting, const ParameterBlock& block);
// Stores `value` in the write image (ParamsAEcrire). Throws
// std::invalid_argument for a value of the wrong kind or one that does not
// fit the field (a byte above 255), and for the version, which is the
// firmware's own.
void EncodeSetting(const Setting& setting, const SettingValue& value, ParameterBlock& block);

// The value as a person reads it: 12, 0.5, true, the text itself.
std::string FormatSettingValue(const SettingValue& value);

// A block whose read and write images both hold `image`.
ParameterBlock BlockOf(const BlockImage& image);

}  // namespace meter
