#pragma once
// The meter's parameter block, by EEPROM address: every byte that the program
// reads or writes has its name here, and nowhere else is an index written out.
// Types: byte, word (16 bits, low byte first, read signed), single (IEEE 754,
// low byte first), long (32 bits, low byte first), text (space-padded ANSI).
#include <array>

namespace meter::pm {

// Calibration curve (singles).
inline constexpr int kLowGain = 0;
inline constexpr int kLowOffset = 4;
inline constexpr int kHighGain = 8;
inline constexpr int kHighOffset = 12;

// Band 1 standard-deviation threshold (%), single.
inline constexpr int kStdDevBand1 = 16;
// IIR filter, word: 0 strongest to 1000 weakest.
inline constexpr int kIirFilter = 20;
// Output configuration word: bit 1 = 4-20 mA output enabled, bit 2 = pulse
// mode on the serial output; the upper byte is always written as 0.
inline constexpr int kOutputConfig = 22;
inline constexpr int kOutputConfigCurrentBit = 2;
inline constexpr int kOutputConfigPulseBit = 4;
// Milliampere words: maximum output delta (no offset), default output (4 mA offset).
inline constexpr int kMaxOutputDelta = 24;
inline constexpr int kDefaultOutput = 26;
// Delay before the default output (s), word.
inline constexpr int kDefaultOutputDelay = 28;
inline constexpr int kPulsesBand1 = 30;
inline constexpr int kLowCutOff = 31;  // Hz, upper bound of band 1
inline constexpr int kPulsesBand2 = 33;
inline constexpr int kHighCutOff = 34;  // Hz, upper bound of band 2
inline constexpr int kPulsesBand3 = 36;

// Calibration points: words in points 0..1000, and their input frequencies (singles, Hz).
inline constexpr std::array<int, 3> kCalibrationPoint{37, 39, 41};
inline constexpr std::array<int, 3> kCalibrationFrequency{43, 47, 51};

inline constexpr int kStdDevBand2 = 55;
inline constexpr int kStdDevBand3 = 59;
// The factory-values request: both written as 0 straight into the EEPROM.
inline constexpr int kFactoryRequestA = 63;
inline constexpr int kFactoryRequestB = 64;
// Serial number, long; EcritParams skips it unless asked.
inline constexpr int kSerialNumber = 65;
inline constexpr int kSerialNumberEnd = 68;
// Date of the last parameter write, long in the meter's seconds count.
inline constexpr int kModificationDate = 69;
// Firmware version: minor part (two BCD digits), major part.
inline constexpr int kVersionMinor = 73;
inline constexpr int kVersionMajor = 74;
// Cut-off frequency (Hz), word: upper bound of band 3.
inline constexpr int kCutOffFrequency = 75;
inline constexpr int kLowPassFactor = 77;  // single
inline constexpr int kPulsesBand4 = 81;
inline constexpr int kStdDevBand4 = 82;
// Cleared by the firmware-update defaults below 1.45, single.
inline constexpr int kLegacySingle90 = 90;
// Pulse-output factor, long.
inline constexpr int kPulseFactor = 94;
// Pulse width in units of 10 ms, word.
inline constexpr int kPulseWidth = 98;
// Output gain ratio, single, firmware below 1.61.
inline constexpr int kGainRatioOld = 100;
// Meter flow unit code (Code_Unite), byte.
inline constexpr int kMeterUnit = 104;
// Minimum input frequency (Hz), word.
inline constexpr int kMinInputFrequency = 105;
// Output scale gain (single) and offset (word), firmware 1.61 and later.
inline constexpr int kOutputScaleGain = 107;
inline constexpr int kOutputScaleOffset = 111;
// Firmware 1.61 and later: output gain ratio (single), zero adjust offset
// (milliampere word, no offset), flows at 20 mA and 4 mA (singles).
inline constexpr int kGainRatio = 113;
inline constexpr int kZeroAdjust = 117;
inline constexpr int kFlowAt20mA = 119;
inline constexpr int kFlowAt4mA = 123;
inline constexpr int kStdDevBand0 = 127;
inline constexpr int kPulsesBand0 = 131;
inline constexpr int kVeryLowCutOff = 132;  // Hz, upper bound of band 0

// Calibration range (singles, meter flow unit): flows at 1000 and at 0 points.
inline constexpr int kCalibrationMax = 200;
inline constexpr int kCalibrationMin = 204;
// Zero adjust offset, milliampere word, firmware below 1.61.
inline constexpr int kZeroAdjustOld = 208;
// Customer (display) flow unit code (Code_Unite_Second), byte.
inline constexpr int kCustomerUnit = 210;
// Valve table: 1 metric, 0 US; valve index; unit-list name; comment; size index.
inline constexpr int kValveTable = 211;
inline constexpr int kValveIndex = 212;
inline constexpr int kTableName = 213;
inline constexpr int kTableNameLength = 8;
inline constexpr int kTableComment = 221;
inline constexpr int kTableCommentLength = 28;
inline constexpr int kSizeIndex = 249;
// Date of the last volume reset, long in the meter's seconds count.
inline constexpr int kVolumeResetDate = 250;

// Band settings in the order of the working values SeuilsEcartType and
// SeuilsImpulsions: bands 1, 2, 3, 4, then 0.
inline constexpr std::array<int, 5> kStdDevThresholds{kStdDevBand1, kStdDevBand2, kStdDevBand3, kStdDevBand4,
                                                      kStdDevBand0};
inline constexpr std::array<int, 5> kPulseNumbers{kPulsesBand1, kPulsesBand2, kPulsesBand3, kPulsesBand4,
                                                  kPulsesBand0};

// The ranges that the bulk transfers move. The write reaches two bytes past
// the read (133 and 134), which therefore always go out as 0.
inline constexpr int kReadFirst = 0;
inline constexpr int kReadLast = 132;
inline constexpr int kWriteLast = 134;
inline constexpr int kUpperFirst = 200;
inline constexpr int kUpperLast = 253;

// Live variables (VariablesLues), bytes 0 to 46.
inline constexpr int kVariablesLast = 46;

// Output values read with LitValeur: the current as points, high byte then low byte.
inline constexpr int kOutputValueLow = 2;
inline constexpr int kOutputValueHigh = 3;

// One row per setting, for listings and checks that walk the whole map.
enum class FieldType { Byte, Word, MilliampereWord, Single, Long, Text };

struct Field {
  const char* name;
  int index;
  FieldType type;
  int length;  // bytes
};

inline constexpr std::array kFields{
    Field{"low gain", kLowGain, FieldType::Single, 4},
    Field{"low offset", kLowOffset, FieldType::Single, 4},
    Field{"high gain", kHighGain, FieldType::Single, 4},
    Field{"high offset", kHighOffset, FieldType::Single, 4},
    Field{"std-dev threshold band 1", kStdDevBand1, FieldType::Single, 4},
    Field{"IIR filter", kIirFilter, FieldType::Word, 2},
    Field{"output configuration", kOutputConfig, FieldType::Word, 2},
    Field{"maximum output delta", kMaxOutputDelta, FieldType::MilliampereWord, 2},
    Field{"default output", kDefaultOutput, FieldType::MilliampereWord, 2},
    Field{"default output delay", kDefaultOutputDelay, FieldType::Word, 2},
    Field{"pulses band 1", kPulsesBand1, FieldType::Byte, 1},
    Field{"low cut-off", kLowCutOff, FieldType::Byte, 1},
    Field{"pulses band 2", kPulsesBand2, FieldType::Byte, 1},
    Field{"high cut-off", kHighCutOff, FieldType::Byte, 1},
    Field{"pulses band 3", kPulsesBand3, FieldType::Byte, 1},
    Field{"low calibration point", kCalibrationPoint[0], FieldType::Word, 2},
    Field{"middle calibration point", kCalibrationPoint[1], FieldType::Word, 2},
    Field{"high calibration point", kCalibrationPoint[2], FieldType::Word, 2},
    Field{"low point frequency", kCalibrationFrequency[0], FieldType::Single, 4},
    Field{"middle point frequency", kCalibrationFrequency[1], FieldType::Single, 4},
    Field{"high point frequency", kCalibrationFrequency[2], FieldType::Single, 4},
    Field{"std-dev threshold band 2", kStdDevBand2, FieldType::Single, 4},
    Field{"std-dev threshold band 3", kStdDevBand3, FieldType::Single, 4},
    Field{"factory request A", kFactoryRequestA, FieldType::Byte, 1},
    Field{"factory request B", kFactoryRequestB, FieldType::Byte, 1},
    Field{"serial number", kSerialNumber, FieldType::Long, 4},
    Field{"modification date", kModificationDate, FieldType::Long, 4},
    Field{"version minor", kVersionMinor, FieldType::Byte, 1},
    Field{"version major", kVersionMajor, FieldType::Byte, 1},
    Field{"cut-off frequency", kCutOffFrequency, FieldType::Word, 2},
    Field{"low-pass factor", kLowPassFactor, FieldType::Single, 4},
    Field{"pulses band 4", kPulsesBand4, FieldType::Byte, 1},
    Field{"std-dev threshold band 4", kStdDevBand4, FieldType::Single, 4},
    Field{"legacy single 90", kLegacySingle90, FieldType::Single, 4},
    Field{"pulse-output factor", kPulseFactor, FieldType::Long, 4},
    Field{"pulse width", kPulseWidth, FieldType::Word, 2},
    Field{"gain ratio (before 1.61)", kGainRatioOld, FieldType::Single, 4},
    Field{"meter flow unit", kMeterUnit, FieldType::Byte, 1},
    Field{"minimum input frequency", kMinInputFrequency, FieldType::Word, 2},
    Field{"output scale gain", kOutputScaleGain, FieldType::Single, 4},
    Field{"output scale offset", kOutputScaleOffset, FieldType::Word, 2},
    Field{"gain ratio", kGainRatio, FieldType::Single, 4},
    Field{"zero adjust", kZeroAdjust, FieldType::MilliampereWord, 2},
    Field{"flow at 20 mA", kFlowAt20mA, FieldType::Single, 4},
    Field{"flow at 4 mA", kFlowAt4mA, FieldType::Single, 4},
    Field{"std-dev threshold band 0", kStdDevBand0, FieldType::Single, 4},
    Field{"pulses band 0", kPulsesBand0, FieldType::Byte, 1},
    Field{"very low cut-off", kVeryLowCutOff, FieldType::Byte, 1},
    Field{"calibration maximum", kCalibrationMax, FieldType::Single, 4},
    Field{"calibration minimum", kCalibrationMin, FieldType::Single, 4},
    Field{"zero adjust (before 1.61)", kZeroAdjustOld, FieldType::MilliampereWord, 2},
    Field{"customer flow unit", kCustomerUnit, FieldType::Byte, 1},
    Field{"valve table", kValveTable, FieldType::Byte, 1},
    Field{"valve index", kValveIndex, FieldType::Byte, 1},
    Field{"table name", kTableName, FieldType::Text, kTableNameLength},
    Field{"table comment", kTableComment, FieldType::Text, kTableCommentLength},
    Field{"size index", kSizeIndex, FieldType::Byte, 1},
    Field{"volume reset date", kVolumeResetDate, FieldType::Long, 4},
};

}  // namespace meter::pm
