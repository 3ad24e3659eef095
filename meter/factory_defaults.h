#pragma once
// Default values in the meter: the factory-values request, and the defaults
// that a newer firmware needs after an update (SetDefaultValue).
#include <string>

namespace meter {

class Dorvane;
class ParameterBlock;

// What SetDefaultValue needs from the screens; the program provides it.
class DefaultValueScreen {
 public:
  virtual ~DefaultValueScreen() = default;
  // The maintenance screen's "Update Tables" action.
  virtual void UpdateTables() = 0;
  // The caption of NomListeUS, after UpdateTables.
  virtual std::string NomListeUS() const = 0;
  // CommentaireTable of the session, after UpdateTables.
  virtual std::string CommentaireTable() const = 0;
  // The numbers in the maintenance screen's MinCalibration and MaxCalibration.
  virtual double MinCalibration() const = 0;
  virtual double MaxCalibration() const = 0;
};

// "Factory Values": 0 into EEPROM bytes 63 and 64, then ResetDevice. No
// confirmation, no time-out test.
void FactoryValues(Dorvane& meter);

// Fills ParamsAEcrire with the defaults for a meter that ran firmware
// `Version` before the update; reads ParamsLus. The steps and their version
// bands are those of the firmware history; `screen` is used only for
// versions up to 1.52 (tables) and below 1.5 (calibration range).
void SetDefaultValue(double Version, ParameterBlock& block, DefaultValueScreen& screen);

}  // namespace meter
