#include "app/startup.h"

#include "app/frm_connect.h"
#include "app/main_screen.h"
#include "app/session.h"

namespace app {

void RunStartup(Session& session, MainScreen& mainScreen, const UserScreenStart& userScreen) {
  mainScreen.Form_Load();
  // Step 15.
  mainScreen.hide();
  session.state.OnLoad = false;
  if (userScreen) {
    userScreen(session);
    return;
  }
  // Without a user screen the maintenance screen takes its place, and with it
  // the user screen's first steps: pick a meter, then read it.
  mainScreen.show();
  mainScreen.MnuConnect_Click();
}

}  // namespace app
