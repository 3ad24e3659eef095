#pragma once
// What the defaults of another firmware (SetDefaultValue) take from the
// maintenance screen: its "Update Tables", the US table's name and the
// calibration range.
#include "app/click_label.h"
#include "app/main_screen.h"
#include "app/number_text.h"
#include "app/session.h"
#include "meter/factory_defaults.h"

#include <QLabel>
#include <QLineEdit>

namespace app {

class MaintenanceScreenDefaults : public meter::DefaultValueScreen {
 public:
  explicit MaintenanceScreenDefaults(Session& session) : session_(session), main_(*session.mainScreen) {}
  void UpdateTables() override { main_.UpdateTable_Click(); }
  std::string NomListeUS() const override { return main_.NomListeUS->text().toStdString(); }
  std::string CommentaireTable() const override { return session_.state.CommentaireTable; }
  double MinCalibration() const override { return NumberOr0(main_.MinCalibration->text()); }
  double MaxCalibration() const override { return NumberOr0(main_.MaxCalibration->text()); }

 private:
  Session& session_;
  MainScreen& main_;
};

}  // namespace app
