/*
 * Reads and writes the block's numbers byte by byte, low byte first, so the layout does not depend
 * on the host. On top of these accessors it builds the factory block: a fill, then the filter,
 * output and calibration settings, then marks, serial number, dates and version. The calibration
 * step stores the three points first and has the curve derived from them.
 */
#include "sim/dorvane_block.h"

#include <algorithm>
#include <cstring>

#include "sim/dorvane_curve.h"

namespace sim::dorvane {

// Joins the bytes from the highest address down, since the last one is the most significant. Four
// erased bytes would be a NaN as a float, hence the 0. Other NaN or infinite patterns pass
// through, so callers that calculate with the result test it with isfinite.
float singleAt(const Bytes& block, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | block[at + static_cast<std::size_t>(i)];
  if (bits == 0xFFFFFFFFu) return 0;
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void putSingle(Bytes& block, std::size_t at, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  putLong(block, at, static_cast<std::int32_t>(bits));
}

// The narrowing to 16 bits restores the sign: bytes 0x06, 0xFF join to 0xFF06, which is -250.
std::int16_t wordAt(const Bytes& block, std::size_t at) {
  return static_cast<std::int16_t>(block[at] | block[at + 1] << 8);
}

// 1000 is 0x03E8 and is stored as 0xE8, 0x03. Bits above the low 16 are dropped without an error.
void putWord(Bytes& block, std::size_t at, std::int32_t value) {
  block[at] = static_cast<std::uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::int32_t longAt(const Bytes& block, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | block[at + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(bits);
}

void putLong(Bytes& block, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // The shifts run on the unsigned copy, so a negative value is stored as its two's complement
  // bytes.
  for (std::size_t i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Text has no terminator: a short one is padded with spaces, a long one is cut at the field
// length. The 8 characters of "VALVE-US" fill their field exactly, while the 25 of the comment get
// 3 spaces.
void putText(Bytes& block, std::size_t at, std::size_t length, const std::string& text) {
  for (std::size_t i = 0; i < length; ++i) {
    block[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{' '};
  }
}

std::uint8_t versionMajor(const DeviceSpec& spec) {
  return spec.version[0];
}

// Packs one digit into each half of the byte, so both digits must stay below 16 to survive the
// masks.
std::uint8_t versionMinor(const DeviceSpec& spec) {
  return static_cast<std::uint8_t>((spec.version[1] & 0x0F) << 4 | (spec.version[2] & 0x0F));
}

int versionHundredths(const DeviceSpec& spec) {
  return spec.version[0] * 100 + spec.version[1] * 10 + spec.version[2];
}

// Addresses 254 and 255 are left out, so a run-mode byte set by the bootloader does not make an
// empty block look used. The EEPROM must hold at least 254 bytes.
bool isBlank(const Bytes& eeprom) {
  return std::all_of(eeprom.begin(), eeprom.begin() + kBlockEnd, [](std::uint8_t b) { return b == 0xFF; });
}

bool factoryValuesRequested(const Bytes& eeprom) {
  return eeprom[kFactoryMarkA] == 0 && eeprom[kFactoryMarkB] == 0;
}

namespace {

// The range, points and valve of the first valve of the US table that ships
// with the service tool (a 1.5 in globe valve), in US gallons per minute.
constexpr float kRangeMaxGpm = 60;
constexpr std::int16_t kPoints[3] = {100, 500, 950};  // 6, 30 and 57 gal/min
constexpr float kFrequencies[3] = {49.7f, 270.0f, 533.5f};
const char* const kTableName = "VALVE-US";
const char* const kComment = "Globe valve 1.5 in, Cv 25";

void writeFilters(Bytes& block) {
  putSingle(block, kDeviationBand0, 50);
  putSingle(block, kDeviationBand1, 50);
  putSingle(block, kDeviationBand2, 25);
  putSingle(block, kDeviationBand3, 5);
  putSingle(block, kDeviationBand4, 10);
  block[kPulsesBand0] = 2;
  block[kPulsesBand1] = 4;
  block[kPulsesBand2] = 8;
  block[kPulsesBand3] = 12;
  block[kPulsesBand4] = 16;
  block[kVeryLowCutOff] = 20;
  block[kLowCutOff] = 50;
  block[kHighCutOff] = 150;
  putWord(block, kCutOffFrequency, 400);
  putWord(block, kIirFilter, 350);
  putSingle(block, kLowPassFactor, 2);
  putWord(block, kMinimumFrequency, 5);
}

void writeOutputs(Bytes& block) {
  putWord(block, kOutputConfig, kOutputEnabled);
  putWord(block, kMaxOutputDelta, 0);
  putWord(block, kDefaultOutput, 0);
  // In seconds, the unit in which the model measures the time below the minimum frequency.
  putWord(block, kDefaultOutputDelay, 10);
  // One pulse per gallon, 100 ms wide: 1000 / 60 × 1 × 60 s.
  putLong(block, kPulseFactor, 1000);
  putWord(block, kPulseWidth, 10);
  // Both the old and the new gain and zero settings start neutral (1 and 0), so the output follows
  // the flow whichever pair the reported version selects.
  putSingle(block, kGainRatioOld, 1);
  putWord(block, kZeroAdjustOld, 0);
  putSingle(block, kScaleGain, 1);
  putWord(block, kScaleOffset, 0);
  putSingle(block, kGainRatio, 1);
  putWord(block, kZeroAdjust, 0);
  putSingle(block, kFlowAt20mA, kRangeMaxGpm);
  putSingle(block, kFlowAt4mA, 0);
}

void writeCalibration(Bytes& block) {
  block[kFlowUnit] = 0;
  block[kCustomerUnit] = 0;
  putSingle(block, kRangeMax, kRangeMaxGpm);
  putSingle(block, kRangeMin, 0);
  for (std::size_t i = 0; i < 3; ++i) {
    putWord(block, kPointValue + 2 * i, kPoints[i]);
    putSingle(block, kPointFrequency + 4 * i, kFrequencies[i]);
  }
  // Must follow the loop, as it reads the points back from the block. The low segment gets gain
  // (500 - 100) / (270 - 49.7) = 1.816 and offset 100 - 1.816 × 49.7 = 9.76; the high one gets
  // about 1.708 and 38.9.
  deriveCurve(block);
  block[kValveTableMetric] = 0;
  block[kValveIndex] = 1;
  block[kSizeIndex] = 1;
  putText(block, kValveTableName, kValveTableNameLength, kTableName);
  putText(block, kTableComment, kTableCommentLength, kComment);
}

}  // namespace

void writeFactoryBlock(Bytes& eeprom, const DeviceSpec& spec) {
  // Unused addresses above the settings stay erased, as a blank chip has them.
  std::fill(eeprom.begin(), eeprom.begin() + kBlockEnd, 0);
  // Needs to come after the zero fill, which covers this gap too.
  std::fill(eeprom.begin() + kUnusedFrom, eeprom.begin() + kRangeMax, 0xFF);
  writeFilters(eeprom);
  writeOutputs(eeprom);
  writeCalibration(eeprom);
  // The fill left both marks at 0, which the next boot would take for another request for factory
  // values. A nonzero mark prevents that.
  eeprom[kFactoryMarkA] = kFactoryMark;
  eeprom[kFactoryMarkB] = kFactoryMark;
  // Clearing the top bit keeps the number from reading as negative: id 0x80000005 is stored as 5.
  putLong(eeprom, kSerialNumber, static_cast<std::int32_t>(spec.uniqueId & 0x7FFFFFFF));
  putLong(eeprom, kModificationDate, kFactoryDate);
  putLong(eeprom, kVolumeResetDate, kFactoryDate);
  stampVersion(eeprom, spec);
}

void stampVersion(Bytes& eeprom, const DeviceSpec& spec) {
  eeprom[kVersionMinor] = versionMinor(spec);
  eeprom[kVersionMajor] = versionMajor(spec);
}

}  // namespace sim::dorvane
