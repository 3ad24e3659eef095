/*
 * Supplies default values from the session's store and state, and passes table updates to the main
 * screen's click handler; nothing is cached here.
 */
#include "app/maintenance_defaults.h"

#include <QString>

#include "app/main_screen_actions.h"
#include "app/number_text.h"
#include "app/session.h"

namespace app {

// The pointer mainActions is dereferenced here, so it must be set before construction.
MaintenanceDefaults::MaintenanceDefaults(Session& session) : session_(session), main_(*session.mainActions) {}
void MaintenanceDefaults::UpdateTables() {
  main_.UpdateTable_Click();
}
std::string MaintenanceDefaults::NomListeUS() const {
  return session_.store.Text("NomListeUS");
}
std::string MaintenanceDefaults::CommentaireTable() const {
  return session_.state.CommentaireTable;
}
// Blank or non-numeric text gives 0, the same as a stored zero.
double MaintenanceDefaults::MinCalibration() const {
  return NumberOr0(QString::fromStdString(session_.store.Text("MinCalibration")));
}
double MaintenanceDefaults::MaxCalibration() const {
  return NumberOr0(QString::fromStdString(session_.store.Text("MaxCalibration")));
}

}  // namespace app
