#pragma once
// What the defaults of a new firmware (SetDefaultValue) take from the
// maintenance screen: its valve tables, its table name and comment, and its
// calibration range.
#include <string>

#include "meter/factory_defaults.h"

namespace app {

class Session;
class MainScreenActions;

class MaintenanceDefaults : public meter::DefaultValueScreen {
 public:
  explicit MaintenanceDefaults(Session& session);
  void UpdateTables() override;
  std::string NomListeUS() const override;
  std::string CommentaireTable() const override;
  double MinCalibration() const override;
  double MaxCalibration() const override;

 private:
  Session& session_;
  MainScreenActions& main_;
};

}  // namespace app
