#include "app/maintenance_defaults.h"

#include <QLineEdit>

#include "app/click_label.h"
#include "app/main_screen.h"
#include "app/number_text.h"
#include "app/session.h"

namespace app {

MaintenanceDefaults::MaintenanceDefaults(Session& session) : session_(session), main_(*session.mainScreen) {}
void MaintenanceDefaults::UpdateTables() {
  main_.UpdateTable_Click();
}
std::string MaintenanceDefaults::NomListeUS() const {
  return main_.NomListeUS->text().toStdString();
}
std::string MaintenanceDefaults::CommentaireTable() const {
  return session_.state.CommentaireTable;
}
double MaintenanceDefaults::MinCalibration() const {
  return NumberOr0(main_.MinCalibration->text());
}
double MaintenanceDefaults::MaxCalibration() const {
  return NumberOr0(main_.MaxCalibration->text());
}

}  // namespace app
