#pragma once
// What the defaults of a newer firmware (SetDefaultValue) take from the
// screens in dorvane, taken from the meter's own block as read by dorvane-cli
// and by the update of many meters: its valve table's name and comment and
// its calibration range. The meter keeps what it already runs with instead of
// a table chosen on a screen that a shell (or a list of meters) does not have.
#include "meter/factory_defaults.h"
#include "meter/parameter_block.h"

namespace meter {

class BlockDefaults : public DefaultValueScreen {
 public:
  explicit BlockDefaults(const ParameterBlock& meter) : meter_(meter) {}
  void UpdateTables() override {}
  std::string NomListeUS() const override;
  std::string CommentaireTable() const override;
  double MinCalibration() const override;
  double MaxCalibration() const override;

 private:
  ParameterBlock meter_;
};

}  // namespace meter
