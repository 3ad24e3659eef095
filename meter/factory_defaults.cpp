/*
 * Fills a parameter block with the defaults an updated meter needs, and separately issues the
 * factory-values request. SetDefaultValue works from the newest thresholds down to the oldest and
 * returns at the first one the meter's earlier firmware had reached, so an older meter goes
 * through more steps. The valve table and the gain ratio have their own version tests.
 * FactoryValues acts on the Dorvane object and touches no block.
 */
#include "meter/factory_defaults.h"

#include "meter/dorvane.h"
#include "meter/firmware_version.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"

namespace meter {

namespace {

// Values that a firmware update puts into parameters an older firmware lacked.
constexpr int kDefaultSizeIndex = 1;
constexpr int kUsTable = 0;
constexpr int kDefaultValveIndex = 1;
constexpr int kGallonsPerMinute = 0;
constexpr double kUnitGain = 1.0;
constexpr double kBand0Threshold = 100;
constexpr int kBand0Pulses = 2;
constexpr int kBand0CutOff = 5;
constexpr int kDefaultMinInputFrequency = 5;
constexpr int kDefaultPulseWidth = 10;

void ValveTableDefaults(ParameterBlock& block, DefaultValueScreen& screen) {
  // This call comes first because the table name and comment stored below are taken from the
  // screen as it stands afterwards.
  screen.UpdateTables();
  block.WriteByteParams(pm::kSizeIndex, kDefaultSizeIndex);
  block.WriteByteParams(pm::kValveTable, kUsTable);
  block.WriteByteParams(pm::kValveIndex, kDefaultValveIndex);
  block.EcritChaineParams(pm::kTableName, pm::kTableNameLength, screen.NomListeUS());
  block.EcritChaineParams(pm::kTableComment, pm::kTableCommentLength, screen.CommentaireTable());
}

// The three bands exclude one another and stop below 1.61, so a meter at 1.61 gets nothing here.
// One at 1.48 copies its old gain and gets zero adjustment 0; one at 1.55 copies both.
void GainRatioDefaults(double Version, ParameterBlock& block) {
  if (Version <= version::k143) {
    block.EcritFloatParams(pm::kGainRatio, kUnitGain);
    block.EcritMotParams(pm::kZeroAdjust, 0);
  }
  if (Version > version::k143 && Version <= version::k150) {
    block.EcritFloatParams(pm::kGainRatio, block.LitFloatParams(pm::kGainRatioOld));
    block.EcritMotParams(pm::kZeroAdjust, 0);
  }
  if (Version > version::k150 && Version < version::k161) {
    block.EcritFloatParams(pm::kGainRatio, block.LitFloatParams(pm::kGainRatioOld));
    block.EcritMotParams(pm::kZeroAdjust, block.LitMotParams(pm::kZeroAdjustOld));
  }
}

}  // namespace

void FactoryValues(Dorvane& meter) {
  // Both request bytes are written before ResetDevice, so the reset comes with the whole request
  // in place.
  meter.EcritEEprom(pm::kFactoryRequestA, 0);
  meter.EcritEEprom(pm::kFactoryRequestB, 0);
  meter.ResetDevice();
}

void SetDefaultValue(double Version, ParameterBlock& block, DefaultValueScreen& screen) {
  if (Version <= version::k152) ValveTableDefaults(block, screen);

  // Pulse mode on the serial output. The word is taken as its low byte: the
  // program never writes an upper byte other than 0.
  const int config = block.LitMotParams(pm::kOutputConfig) & 0xFF;
  // The OR keeps the other bits of the low byte. The step stands before the first return, so it
  // applies to every version.
  block.EcritMotParams(pm::kOutputConfig, config | pm::kOutputConfigPulseBit);
  if (Version >= version::k164) return;

  block.WriteByteParams(pm::kCustomerUnit, kGallonsPerMinute);
  if (Version >= version::k162) return;

  block.EcritFloatParams(pm::kOutputScaleGain, kUnitGain);
  block.EcritMotParams(pm::kOutputScaleOffset, 0);
  GainRatioDefaults(Version, block);
  block.EcritFloatParams(pm::kStdDevBand0, kBand0Threshold);
  block.WriteByteParams(pm::kPulsesBand0, kBand0Pulses);
  block.WriteByteParams(pm::kVeryLowCutOff, kBand0CutOff);
  if (Version >= version::k150) return;

  const double min = screen.MinCalibration(), max = screen.MaxCalibration();
  // One range fills both pairs: 4 mA and 20 mA stand at the ends of the calibration range.
  block.EcritFloatParams(pm::kCalibrationMin, min);
  block.EcritFloatParams(pm::kFlowAt4mA, min);
  block.EcritFloatParams(pm::kCalibrationMax, max);
  block.EcritFloatParams(pm::kFlowAt20mA, max);
  if (Version >= version::k147) return;

  block.WriteByteParams(pm::kMeterUnit, kGallonsPerMinute);
  block.EcritMotParams(pm::kMinInputFrequency, kDefaultMinInputFrequency);
  if (Version >= version::k145) return;

  block.EcritFloatParams(pm::kLegacySingle90, 0);
  block.WriteLongParams(pm::kPulseFactor, 0);
  block.EcritMotParams(pm::kPulseWidth, kDefaultPulseWidth);
  block.EcritFloatParams(pm::kGainRatioOld, kUnitGain);
}

}  // namespace meter
