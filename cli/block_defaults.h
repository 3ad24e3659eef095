#pragma once
// What the defaults of a newer firmware (SetDefaultValue) take from the
// screens in dorvane, taken by dorvane-cli from the meter's own block as
// read: its valve table's name and comment and its calibration range. The
// meter keeps what it already runs with instead of a table chosen on a
// screen that a shell does not have.
#include "meter/factory_defaults.h"
#include "meter/parameter_block.h"

namespace cli {

class BlockDefaults : public meter::DefaultValueScreen {
 public:
  explicit BlockDefaults(const meter::ParameterBlock& meter) : meter_(meter) {}
  void UpdateTables() override {}
  std::string NomListeUS() const override;
  std::string CommentaireTable() const override;
  double MinCalibration() const override;
  double MaxCalibration() const override;

 private:
  meter::ParameterBlock meter_;
};

}  // namespace cli
