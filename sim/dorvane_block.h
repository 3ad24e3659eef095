#pragma once
// The simulated Dorvane's parameter block: where its firmware keeps each
// setting in the EEPROM, typed little-endian access to it, and the block the
// meter leaves the factory with.
//
// The service tool holds the block as 257 bytes (addresses 0 to 256), but the
// chip's data EEPROM has 256: the block lives in the EEPROM itself, so that the
// bootloader, the firmware and the state file all see the same bytes, and
// address 256 has no memory behind it (the firmware answers it as erased).
// Address 255 is the bootloader's run-mode byte; nothing of the block uses it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/model.h"

namespace sim::dorvane {

// Calibration curve, the meter's own result: points = gain × Hz + offset.
constexpr std::size_t kLowGain = 0, kLowOffset = 4, kHighGain = 8, kHighOffset = 12;
constexpr std::size_t kDeviationBand1 = 16;
constexpr std::size_t kIirFilter = 20;
constexpr std::size_t kOutputConfig = 22;  // bit 1: 4-20 mA on; bit 2: pulse mode
constexpr std::uint8_t kOutputEnabled = 2, kPulseMode = 4;
constexpr std::size_t kMaxOutputDelta = 24;
constexpr std::size_t kDefaultOutput = 26;  // points, 0 = 4 mA
constexpr std::size_t kDefaultOutputDelay = 28;
constexpr std::size_t kPulsesBand1 = 30, kLowCutOff = 31, kPulsesBand2 = 33, kHighCutOff = 34,
                      kPulsesBand3 = 36;
constexpr std::size_t kPointValue = 37;      // three words, points 0 to 1000
constexpr std::size_t kPointFrequency = 43;  // three singles, Hz
constexpr std::size_t kDeviationBand2 = 55, kDeviationBand3 = 59;
constexpr std::size_t kFactoryMarkA = 63, kFactoryMarkB = 64;  // both 0: restore the factory block
constexpr std::size_t kSerialNumber = 65;
constexpr std::size_t kModificationDate = 69;
constexpr std::size_t kVersionMinor = 73, kVersionMajor = 74;
constexpr std::size_t kCutOffFrequency = 75;
constexpr std::size_t kLowPassFactor = 77;
constexpr std::size_t kPulsesBand4 = 81, kDeviationBand4 = 82;
constexpr std::size_t kPulseFactor = 94, kPulseWidth = 98;
constexpr std::size_t kGainRatioOld = 100;  // firmware below 1.61
constexpr std::size_t kFlowUnit = 104;
constexpr std::size_t kMinimumFrequency = 105;
constexpr std::size_t kScaleGain = 107, kScaleOffset = 111;  // firmware 1.61 on
constexpr std::size_t kGainRatio = 113, kZeroAdjust = 117;   // firmware 1.61 on
constexpr std::size_t kFlowAt20mA = 119, kFlowAt4mA = 123;
constexpr std::size_t kDeviationBand0 = 127, kPulsesBand0 = 131, kVeryLowCutOff = 132;
// 135 to 199: never used, left erased.
constexpr std::size_t kUnusedFrom = 135;
constexpr std::size_t kRangeMax = 200, kRangeMin = 204;
constexpr std::size_t kZeroAdjustOld = 208;  // firmware below 1.61
constexpr std::size_t kCustomerUnit = 210;
constexpr std::size_t kValveTableMetric = 211, kValveIndex = 212;
constexpr std::size_t kValveTableName = 213, kValveTableNameLength = 8;
constexpr std::size_t kTableComment = 221, kTableCommentLength = 28;
constexpr std::size_t kSizeIndex = 249;
constexpr std::size_t kVolumeResetDate = 250;
// The factory block covers addresses 0 to 253; 254 and 255 are left alone.
constexpr std::size_t kBlockEnd = 254;

constexpr std::uint8_t kFactoryMark = 0x5A;

// The factory settings' stamp: 15 January 2025, 09:30:00.
constexpr std::int32_t kFactoryDate = 1736933400;

float singleAt(const Bytes& block, std::size_t at);  // four 0xFF bytes read as 0
void putSingle(Bytes& block, std::size_t at, float value);
std::int16_t wordAt(const Bytes& block, std::size_t at);
void putWord(Bytes& block, std::size_t at, std::int32_t value);  // low 16 bits
std::int32_t longAt(const Bytes& block, std::size_t at);
void putLong(Bytes& block, std::size_t at, std::int32_t value);
void putText(Bytes& block, std::size_t at, std::size_t length, const std::string& text);

// Major and minor byte of the block, from the version the device reports:
// 1, 6, 1 gives major 1 and minor 0x61.
std::uint8_t versionMajor(const DeviceSpec& spec);
std::uint8_t versionMinor(const DeviceSpec& spec);
// 161 for 1.61: the version as a whole number of hundredths.
int versionHundredths(const DeviceSpec& spec);

// A block never written: every byte of the block erased.
bool isBlank(const Bytes& eeprom);
// Bytes 63 and 64 both 0: the service tool's "Factory Values" request.
bool factoryValuesRequested(const Bytes& eeprom);
// Addresses 0 to 253 as the meter leaves the factory; the serial number is
// the device's unique id (its low 31 bits), the version the firmware's.
void writeFactoryBlock(Bytes& eeprom, const DeviceSpec& spec);
// The firmware keeps its own version at 73 and 74.
void stampVersion(Bytes& eeprom, const DeviceSpec& spec);

}  // namespace sim::dorvane
